/*
 * Runs queued jobs on one thread, which sleeps while the queue is empty.
 */
#include "platform/packages/worker.h"

#include "platform/core/log.h"

namespace Platform {

// `m_thread` is the last member, so the mutex and queue exist before the thread starts and outlive
// its join.
Worker::Worker() : m_thread([this](const std::stop_token& stop) { Work(stop); }) {}

void Worker::Add(Job job) {
    const std::lock_guard lock(m_mutex);
    m_jobs.push_back(std::move(job));
    m_added.notify_one();
}

void Worker::Work(const std::stop_token& stop) {
    for (;;) {
        std::unique_lock lock(m_mutex);
        // Gives false only when a stop is requested and the queue is empty, so jobs still queued
        // are run after a stop.
        if (!m_added.wait(lock, stop, [this] { return !m_jobs.empty(); })) return;
        const Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Released before the job runs, so that other threads, or the job itself, can call `Add`
        // meanwhile.
        lock.unlock();
        Log::Guard("a package job", [&] { job(stop); });
    }
}

}  // namespace Platform
