/*
 * Reads a CBOR value from the front of any input and checks that writing and reading it again
 * changes nothing; refused input ends the run.
 */
#include "fuzz/fuzzer.h"
#include "network/messages/cbor.h"
#include "platform/core/json.h"

using namespace Platform;

void Fuzz(ByteView input) {
    ByteView rest = input;
    Bytes written;
    try {
        written = Json::to_cbor(KCPNetwork::TakeCbor(rest));
    } catch (const JsonError&) {
        return;
    }
    Check(rest.size() < input.size(), "a value is taken from the front");
    ByteView again = written;
    // Bytes are compared, not values, as a NaN does not equal itself.
    Check(Json::to_cbor(KCPNetwork::TakeCbor(again)) == written && again.empty(),
          "a value survives being written and read");
}
