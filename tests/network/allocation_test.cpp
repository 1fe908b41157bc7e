/*
 * Counts heap allocations while packets are sent over KCP and TCP, and requires none once buffers
 * have grown to their working size. Sanitizer hooks feed one global counter, and the tests compare
 * its value before and after a hundred rounds. Whatever a round needs, such as callables, packets
 * and answers, is therefore built beforehand.
 */
#include <atomic>

#include "channel_probe.h"
#include "network/kcp/k_service.h"
#include "network/tcp/one_thread_synchronization_context.h"
#include "network/tcp/t_service.h"
#include "support/test_engine.h"
#include "test_servers.h"

// The sanitizers see every allocation of every thread, through `new` or not. Null in a build without them.
extern "C" [[gnu::weak]] int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                                       void (*)(const volatile void*));

using namespace KCPNetwork;
using namespace Platform;
using namespace Testing;

namespace {

// Atomic because the hooks run on whichever thread allocates.
std::atomic<int> allocations;

struct AllocationTest : testing::Test {
    void SetUp() override {
        if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs a sanitizer's allocator";
        __sanitizer_install_malloc_and_free_hooks([](const volatile void*, size_t) { ++allocations; },
                                                  [](const volatile void*) {});
        // Filling the packet allocates, which proves that the hooks work; otherwise a count of 0
        // would mean nothing.
        packet.Assign(MakePacket(5000));
        ASSERT_GT(allocations, 0) << "the counter is not counting";
    }

    static int CountOnceWarm(const std::function<void()>& round) {
        // The first hundred rounds let buffers and pools grow, and only the second hundred are
        // counted.
        for (int i = 0; i < 100; ++i) round();
        const int before = allocations;
        for (int i = 0; i < 100; ++i) round();
        return allocations - before;
    }

    MemoryStream packet;
};

TEST_F(AllocationTest, SendingOverKcpAllocatesNothing) {
    KcpServer server;
    KService service;
    service.ConnectChannel(server.Address());
    KChannel& channel = *service.GetKChannel();

    // What a server would answer, built in place so that the test itself allocates nothing.
    Bytes answer;
    KcpSegment receipt{
        .conversation = channel.LocalConn(), .command = KcpSegment::Command::WindowAnswer, .window = 99};
    service.Update();
    // Built once outside the rounds, since wrapping a lambda in std::function may allocate. It
    // keeps the time of its last success and turns true once the service's clock has moved on by
    // 10.
    const std::function<bool()> flushed = [&, last = service.TimeNow()]() mutable {
        service.Update();
        if (service.TimeNow() - last < 10) return false;
        last = service.TimeNow();
        return true;
    };
    EXPECT_EQ(CountOnceWarm([&] {
                  channel.Send(packet);
                  EXPECT_TRUE(Eventually(flushed));
                  // Acknowledges everything numbered below it. Moving on by 12 each round releases
                  // the segments just sent, which would otherwise pile up and take new memory.
                  receipt.nextExpected += 12;
                  // Clearing keeps the capacity, so the answer is written into the same memory.
                  answer.clear();
                  receipt.AppendTo(answer);
                  channel.HandleRecv(answer);
              }),
              0);

    // The server reads only after the counting, as keeping its messages allocates.
    server.Pump();
    EXPECT_GE(server.messages.size(), 2);
    EXPECT_EQ(channel.Error, 0);
}

TEST_F(AllocationTest, SendingAndDeliveringOverTcpAllocatesNothing) {
    const StreamServer server(&Peer::Echo);
    TService service(4);
    const auto channel = service.ConnectChannel(server.Address());
    bool echoed = false;
    // Compares lengths without copying the echo, which would itself allocate.
    channel->ReadCallback.Add([&](MemoryStream& echo) { echoed = echo.Length() == packet.Length(); });
    channel->Start();

    const std::function<bool()> pump = [&] {
        service.Update();
        OneThreadSynchronizationContext::Instance().Update();
        // Clears the flag as it reads it, so the next round waits for its own echo.
        return std::exchange(echoed, false);
    };
    EXPECT_EQ(CountOnceWarm([&] {
                  channel->Send(packet);
                  EXPECT_TRUE(Eventually(pump));
              }),
              0);
}

}  // namespace
