// Counts the emissions of one Qt signal and keeps the arguments of each.
#pragma once

#include <QObject>

#include <tuple>
#include <vector>

namespace qv::testing {

template <typename... Args>
class SignalCounter {
public:
    // The signal's argument types cannot be deduced into Args, so the user names them.
    template <typename Sender, typename Signal>
    SignalCounter(Sender* pSender, Signal signal)
    {
        // The lambda holds this object's address, which is why copying is deleted.
        m_connection = QObject::connect(pSender, signal, [this](Args... args) { m_calls.emplace_back(args...); });
    }
    // Runs before m_calls is destroyed, so no later emission reaches it.
    ~SignalCounter() { QObject::disconnect(m_connection); }
    SignalCounter(const SignalCounter&) = delete;
    SignalCounter& operator=(const SignalCounter&) = delete;

    int count() const { return int(m_calls.size()); }
    // Requires 0 <= n < count(); nothing checks it.
    const std::tuple<Args...>& operator[](int n) const { return m_calls[size_t(n)]; }

private:
    std::vector<std::tuple<Args...>> m_calls;
    QMetaObject::Connection m_connection;
};

} // namespace qv::testing
