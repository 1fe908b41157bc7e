// Runs part of a test in a child process with a network of its own: its ports and addresses are seen by no
// other process, and nothing it sends leaves this machine. Or with process numbers of its own. The child
// starts single-threaded, as a namespace that binds a whole process needs, so what the part needs is made
// inside it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Testing {

struct OwnNetwork {
    /// IPv4 addresses that the loopback device holds beside 127.0.0.1, so that a server may listen there.
    std::vector<std::string> addresses;
    /// A view of the file system of its own as well, in which `body` may mount what it likes.
    bool ownMounts = false;
    /// With addresses at its far end: a second network, joined to the child's by a pair of virtual
    /// Ethernet devices, as another machine on the same link would be. Each end holds its addresses, each
    /// "address/prefix length", IPv4 or IPv6. `InFarNetwork` runs code there.
    std::vector<std::string> nearEnd, farEnd;
};

/// Runs `body` in the child, whose loopback device is up, as root or as a user of its own. Gives the child's
/// status: 0 when `body` raised no failure, 77 when the system allows no such process (a test then skips).
int InNetworkOfItsOwn(const std::function<void()>& body, const OwnNetwork& network = {});

/// In the child of `InNetworkOfItsOwn` with a far network: runs `work` on the calling thread in that network,
/// then brings the thread back. What `work` opens there, such as a server's listening socket, stays there,
/// and so do the threads that it starts.
void InFarNetwork(const std::function<void()>& work);

/// Runs `body` in the first process of a PID namespace of its own, a grandchild, as root or as a user of its
/// own: its process number is 1 there, and the numbers that it sees mean nothing outside. Gives its status as
/// `InNetworkOfItsOwn` does.
int InPidNamespaceOfItsOwn(const std::function<void()>& body);

}  // namespace Testing
