#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>

namespace selvane {

// Runs the exchanges with the store server that the screens ask for: a refresh (pulls and the upload, one
// after the other) and "upload soon" (the pending orders go out while the caller carries on).
class Synchroniser : public QObject
{
    Q_OBJECT

public:
    enum class Step {
        Orders,       // the upload, then the day's orders merged from the server
        Menu,         // categories and products
        Discounts,    // the three reference lists
        PaymentTypes, //
        Statuses,     //
        Upload,       // the pending orders
    };
    using Steps = QList<Step>;

    // The dashboard's refresh: the day's orders first, then the menu and the reference lists.
    static Steps salesRefresh();
    // The order page's refresh: the menu and the reference lists, then the upload.
    static Steps catalogueRefresh();

    // The process-wide one (created on first use, owned by the application object).
    static Synchroniser &instance();

    // Runs the steps in order. Once a step finds the server unreachable (refused, unknown, or past the
    // request deadline), the steps after it send nothing and fall back to local data at once, as each one
    // does when its own request fails. A step's database error ends the refresh and reaches the caller.
    // With a `caller`, the refresh also ends between two steps once that object is gone.
    static QCoro::Task<> refresh(Steps steps, const QObject *caller = nullptr);

    // Has the pending orders uploaded soon, without waiting. Requests in the same turn of the event loop
    // make one upload; requests while it runs make one more after it (its list of orders was read before
    // theirs were stored), unless it found the server unreachable: those orders wait for the next upload.
    void uploadSoon();
    // The same, then waits until the uploads have ended or `limit` has passed (they carry on after it).
    QCoro::Task<> uploadSoonWithin(std::chrono::milliseconds limit);
    // Waits until the uploads asked for have ended or `limit` has passed; at once when none is due or runs.
    QCoro::Task<> waitForUploads(std::chrono::milliseconds limit);
    // True while an upload is due or runs (also one that a refresh runs).
    bool isUploading() const;

Q_SIGNALS:
    // The uploads that uploadSoon() asked for have ended, on any path, with no further one due.
    void uploadsFinished();

private:
    explicit Synchroniser(QObject *parent);
    QCoro::Task<> uploadWhileDue();

    bool m_due = false;     // an upload was asked for and has not begun
    bool m_running = false; // the uploads of uploadSoon() are under way
};

} // namespace selvane
