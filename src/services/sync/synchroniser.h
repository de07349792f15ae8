#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>

#include <chrono>

namespace selvane {

class StoreClient;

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

    // What the till knows of the store server: from the last step that asked it (unknown before any), and
    // how many orders wait to be sent.
    enum class Link { Unknown, Online, Offline };
    struct Status {
        Link link = Link::Unknown;
        qint64 waiting = 0;
        bool operator==(const Status &) const = default;
    };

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

    Status status() const { return m_status; }
    // Reads the number of waiting orders anew (the status follows).
    void recount();
    // Asks the server again: the waiting orders go out when there are any, else the order statuses are
    // pulled (the smallest request); the status follows.
    void retry();

Q_SIGNALS:
    // The uploads that uploadSoon() asked for have ended, on any path, with no further one due.
    void uploadsFinished();
    // After every step that asked the server, and whenever the number of waiting orders is read anew.
    void statusChanged(const selvane::Synchroniser::Status &status);

private:
    explicit Synchroniser(QObject *parent);
    QCoro::Task<> uploadWhileDue();
    // The link from a client's requests so far (unchanged when it sent none), and the waiting orders.
    void noteStep(const StoreClient &client);

    bool m_due = false;     // an upload was asked for and has not begun
    bool m_running = false; // the uploads of uploadSoon() are under way
    Status m_status;
};

} // namespace selvane
