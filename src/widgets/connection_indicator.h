#pragma once

#include "services/sync/synchroniser.h"

#include <QToolButton>

namespace selvane {

// The till's link to the store server in the title bar: "Online" or "Offline" after the last step that
// asked the server, and how many orders wait to be sent. Clicking it asks the server again.
class ConnectionIndicator : public QToolButton
{
    Q_OBJECT

public:
    explicit ConnectionIndicator(QWidget *parent = nullptr);

    // The text shown for a status ("" when there is nothing to say yet).
    static QString textFor(const Synchroniser::Status &status);

private:
    void display(const Synchroniser::Status &status);
};

} // namespace selvane
