/*
 * Saves the response as a JSON object and reads it back under the same three keys.
 */
#include "network/messages/error_response.h"

#include "platform/core/json.h"

using namespace Platform;

namespace KCPNetwork {

Json ErrorResponse::SaveFields() const {
    return {{"Error", m_error}, {"Message", m_message}, {"RpcId", m_rpcId}};
}

// Fields are set one by one, so a wrong `Message` throws after `m_error` has already changed.
void ErrorResponse::LoadFields(const Json& fields) {
    ReadField(fields, "Error", m_error);
    ReadField(fields, "Message", m_message);
    ReadField(fields, "RpcId", m_rpcId);
}

}  // namespace KCPNetwork
