// Work that ends in a later frame. Main thread only: a worker reports through `MainThread::Post`.
#pragma once

#include <string>
#include <utility>

namespace Platform {

/// Shared between whoever does the work and whoever waits; a routine waits with `co_await operation`.
/// Operations with a result derive from it. Only the first outcome counts.
class Operation {
public:
    Operation() = default;
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;
    virtual ~Operation() = default;

    bool IsDone() const { return m_status != Status::Running; }
    bool Succeeded() const { return m_status == Status::Succeeded; }
    /// Empty unless it failed.
    const std::string& Error() const { return m_error; }

    void Succeed() {
        if (!IsDone()) m_status = Status::Succeeded;
    }
    void Fail(std::string error) {
        if (IsDone()) return;
        m_status = Status::Failed;
        m_error = std::move(error);
    }

private:
    enum class Status { Running, Succeeded, Failed };

    Status m_status = Status::Running;
    std::string m_error;
};

}  // namespace Platform
