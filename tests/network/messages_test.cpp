#include <gmock/gmock.h>

#include "network/messages/error_response.h"
#include "network/messages/message_pool.h"
#include "network/messages/protobuf_packer.h"
#include "platform/core/json.h"

using namespace KCPNetwork;
using namespace Platform;

namespace {

struct Move final : ISerializable {
    Json SaveFields() const override { return {{"steps", steps}}; }
    void LoadFields(const Json& fields) override { ReadField(fields, "steps", steps); }

    std::vector<float> steps;
};

struct NeedsArgument final : IMessage {
    explicit NeedsArgument(int /*argument*/) {}
};

TEST(MessagePoolTest, GivesBackTheOldestObjectOfExactlyThatType) {
    MessagePool& pool = MessagePool::Instance();
    const auto first = pool.Fetch<Move>();
    const auto second = pool.Fetch<Move>();
    const std::shared_ptr<IResponse> response = pool.Fetch<ErrorResponse>();
    pool.Recycle(first);
    pool.Recycle(response);
    pool.Recycle(second);

    EXPECT_EQ(pool.Fetch<ErrorResponse>(), response);
    EXPECT_EQ(pool.Fetch(MessageType::Of<Move>()), first);
    EXPECT_EQ(pool.Fetch<Move>(), second);
    EXPECT_THAT(pool.Fetch<Move>(), testing::Not(testing::AnyOf(first, second, nullptr)));
    EXPECT_THROW(pool.Fetch<NeedsArgument>(), std::logic_error);
}

TEST(ProtobufPackerTest, ReadsBackOneMessageAfterAnother) {
    ProtobufPacker packer;
    Move move;
    move.steps = {1.5F, -70000};
    ErrorResponse response;
    response.SetError(-3);
    response.SetMessage("房间已满");
    response.SetRpcId(70000);

    MemoryStream stream;
    packer.SerializeTo(move, stream);
    stream.Write(packer.SerializeTo(response));
    stream.SetPosition(0);

    EXPECT_THROW(packer.DeserializeFrom(MessageType::Of<ErrorResponse>(), stream), JsonError);
    EXPECT_EQ(dynamic_cast<Move&>(*packer.DeserializeFrom(MessageType::Of<Move>(), stream)).steps,
              move.steps);
    const MessagePtr read = packer.DeserializeFrom(MessageType::Of<ErrorResponse>(), stream);
    const auto& copy = dynamic_cast<const IResponse&>(*read);
    EXPECT_EQ(std::tuple(copy.Error(), copy.Message(), copy.RpcId()), std::tuple(-3, "房间已满", 70000));
    EXPECT_THROW(packer.SerializeTo(NeedsArgument(1)), std::invalid_argument);
}

TEST(ProtobufPackerTest, HostileBytesGiveAnError) {
    const Bytes cases[] = {
        {},
        {0x82, 0x65, 'a'},                                       // cut short
        {0x9B, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // an endless list
        {0xA1, 0x01, 0x01},                                      // a key that is no text
        Bytes(1'000'000, 0x81),                                  // lists within lists
        Bytes(1'000'000, 0x7F),                                  // texts within texts
    };
    for (const Bytes& bytes : cases) {
        MemoryStream stream;
        stream.Assign(bytes);
        EXPECT_THROW(ProtobufPacker().DeserializeFrom(MessageType::Of<Move>(), stream), JsonError);
    }
}

}  // namespace
