// The renderer's one job: a request in, the answer out. One thread.
#pragma once

#include "platform/ui/page_protocol.h"

namespace Platform {

/// Asks for the files that the page lacks, unless the request is final, and otherwise lays the page out
/// and paints it. A page that cannot be laid out gives a refusal.
PageProtocol::Answer PaintPage(const PageProtocol::Request& request);

}  // namespace Platform
