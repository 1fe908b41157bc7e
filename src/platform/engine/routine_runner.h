// The scene's started routines. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "platform/engine/routine.h"

namespace Platform {

class Component;

class RoutineRunner {
public:
    std::shared_ptr<Operation> Start(const Component& host, Routine routine);
    /// Resumes, in the order in which they were started, the routines whose wait is over.
    void ResumeAll();
    /// Ends the routines of a host that is being destroyed. None of them may be running.
    void EndAllOf(const Component& host);

private:
    struct Started {
        const Component* host;
        Routine routine;
        RoutineCursor cursor;
        std::int64_t lastFrame = 0;
        std::shared_ptr<Operation> outcome = std::make_shared<Operation>();
    };

    void Resume(std::list<Started>::iterator started);

    std::list<Started> m_routines;
};

}  // namespace Platform
