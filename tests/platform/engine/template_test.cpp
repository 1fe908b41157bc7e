#include "platform/engine/template.h"

#include "platform/engine/component_registry.h"
#include "platform/engine/resources.h"
#include "platform/engine/template_fields.h"
#include "support/test_engine.h"

using namespace Platform;
using testing::HasSubstr;
using testing::ThrowsMessage;

namespace {

struct Gadget : Component {
    void Bind(TemplateFields& fields) override {
        fields.Read("size", size);
        fields.Read("peer", peer);
        action = fields.ReadAction("action");
        picture = fields.ReadAsset("picture");
    }
    void Awake() override { peerSizeAtAwake = peer ? peer->size : -1; }
    void Grow() { ++size; }

    int size = 0;
    int peerSizeAtAwake = 0;
    Handle<Gadget> peer;
    std::function<void()> action;
    std::optional<Bytes> picture;
};

const bool registered = RegisterComponent<Gadget>("Gadget", {{"Grow", &Gadget::Grow}});

struct TemplateTest : testing::Test, Testing::TestEngine {};

TEST_F(TemplateTest, EverythingIsBoundBeforeTheFirstCreationCall) {
    Testing::WriteFile(appFolder / "resources/dot.png", "pixels");
    WriteResource("Wnd/Thing", R"({
        "name": "root", "layer": "UI", "position": [1, 2, 3],
        "components": [{"type": "Gadget", "peer": "second", "action": "second.Grow", "picture": "dot.png"}],
        "children": [{"name": "item"},
                     {"name": "item", "id": "second", "active": false,
                      "components": [{"type": "Gadget", "size": 7, "enabled": false}]}]})");
    const SceneObject& root = GetScene().Instantiate(*Resources::LoadTemplate("Wnd/Thing"));

    const auto gadget = root.GetComponent<Gadget>();
    EXPECT_EQ(root.localPosition, (Vector3{1, 2, 3}));
    EXPECT_EQ(root.layer, 5);
    EXPECT_EQ(gadget->peerSizeAtAwake, 7);
    EXPECT_EQ(AsText(*gadget->picture), "pixels");
    EXPECT_FALSE(gadget->peer->IsEnabled() || gadget->peer->Owner().IsActive());
    gadget->action();
    EXPECT_EQ(gadget->peer->size, 8);

    gadget->peer->Destroy();
    Step();
    EXPECT_NO_THROW(gadget->action());
    EXPECT_FALSE(Resources::LoadTemplate("Wnd/Missing"));
    EXPECT_FALSE(Resources::LoadTemplate("../resources/Wnd/Thing"));
}

TEST_F(TemplateTest, ABadTemplateNamesTheFileAndTheFieldAndLeavesNothingBehind) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"type": "Gizmo"})", R"("type": no component is named "Gizmo")"},
        {R"({"type": "Gadget", "size": "big"})", R"(Gadget: "size": expected an integer)"},
        {R"({"type": "Gadget", "sise": 1})", R"("sise": no such field)"},
        {R"({"type": "Gadget", "peer": "nobody"})", R"("peer": no object is named "nobody")"},
        {R"({"type": "Gadget", "peer": "twin"})", R"("peer": several objects)"},
        {R"({"type": "Gadget", "action": "root.Shrink"})", R"("action": no component of "root")"},
        {R"({"type": "Gadget", "picture": "x.png"})", R"("picture": cannot load)"},
        {R"({"type": )", "malformed JSON"},
    };
    for (const auto& [component, message] : cases) {
        const auto text = fmt::format(
            R"({{"name": "root", "components": [{}], "children": [{{"name": "twin"}}, {{"name": "twin"}}]}})",
            component);
        EXPECT_THAT([&] { Instantiate(text); },
                    ThrowsMessage<TemplateError>(AllOf(HasSubstr("test.json: "), HasSubstr(message))));
    }
    EXPECT_TRUE(GetScene().Roots().empty());
}

}  // namespace
