#pragma once

namespace selvane {

// One database transaction on the process-wide connection: BEGIN on construction, ROLLBACK on
// destruction unless commit() ran, so that every way out of a store operation that fails leaves nothing
// of it behind.
class Transaction
{
public:
    enum class Mode {
        Immediate, // takes the write lock at once: for every transaction that writes
        Deferred   // a consistent read of several statements
    };

    explicit Transaction(Mode mode = Mode::Immediate);
    ~Transaction();
    void commit();

    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    bool m_open = true;
};

} // namespace selvane
