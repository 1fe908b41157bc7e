#include "platform/engine/scene.h"

#include "platform/engine/template.h"
#include "support/test_engine.h"

using namespace Platform;
using testing::ElementsAre;
using testing::HasSubstr;

namespace {

std::vector<std::string> calls;

struct Probe : Component {
    void Note(const char* call) const { calls.push_back(Owner().name + "." + call); }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnDisable() override { Note("OnDisable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        Note("Update");
        if (onUpdate) onUpdate();
    }
    void OnApplicationFocus(bool focused) override { Note(focused ? "Focus" : "Blur"); }
    void OnDestroy() override {
        Note("OnDestroy");
        if (onDestroy) onDestroy();
    }

    std::function<void()> onUpdate;
    std::function<void()> onDestroy;
};

struct SceneTest : testing::Test, Testing::TestEngine {};

Routine NoteNextFrame() {
    co_await NextFrame();
    calls.push_back("routine");
}

TEST_F(SceneTest, AFrameRunsItsPhasesInOrder) {
    auto& a = Add<Probe>("a");
    Add<Probe>("b").Owner().Destroy();
    GetEngine().inputPhase.Add([] { calls.push_back("input"); });
    GetEngine().drawPhase.Add([] { calls.push_back("draw"); });
    GetMainThread()->Post([] { calls.push_back("posted"); });
    a.StartRoutine(NoteNextFrame());
    Step();
    EXPECT_THAT(calls, ElementsAre("a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "input", "posted",
                                   "a.Start", "b.Start", "a.Update", "b.Update", "routine", "draw",
                                   "b.OnDisable", "b.OnDestroy"));
}

TEST_F(SceneTest, AnInactiveAncestorHoldsBackStartUpdateAndFocus) {
    SceneObject& parent = GetScene().Create("parent");
    parent.SetActive(false);
    Add<Probe>("a").Owner().SetParent(&parent);
    calls.clear();
    Step();
    GetEngine().SetFocus(false);
    EXPECT_THAT(calls, ElementsAre());
    EXPECT_FALSE(GetScene().Find("a"));
    EXPECT_TRUE(GetScene().FindAll<Probe>().empty());

    parent.SetActive(true);
    Step();
    Step();
    GetEngine().SetFocus(true);
    EXPECT_THAT(calls, ElementsAre("a.OnEnable", "a.Start", "a.Update", "a.Update", "a.Focus"));
    EXPECT_EQ(GetScene().Find("a"), parent.Find("a"));
}

TEST_F(SceneTest, AnExceptionIsLoggedAndTheFrameGoesOn) {
    Add<Probe>("a").onUpdate = [] { throw std::runtime_error("broken"); };
    Add<Probe>("b");
    Step();
    EXPECT_EQ(calls.back(), "b.Update");
    EXPECT_THAT(log.Errors(), ElementsAre(HasSubstr("Probe: broken")));
}

TEST_F(SceneTest, AnObjectMayDestroyItselfFromItsUpdateOrItsEvent) {
    struct Clicker : Component {
        Event<> clicked;
    };
    const Handle<Probe> probe = &Add<Probe>("a");
    probe->onUpdate = [probe] {
        probe->Owner().Destroy();
        probe->Owner().Destroy();
        probe->Destroy();
        EXPECT_TRUE(probe);
    };
    const Handle<Clicker> clicker = &Add<Clicker>();
    clicker->clicked.Add([clicker] { clicker->Owner().Destroy(); });
    GetEngine().inputPhase.Add([clicker] { clicker->clicked(); });
    Step();
    EXPECT_FALSE(probe);
    EXPECT_FALSE(clicker);
    EXPECT_EQ(std::ranges::count(calls, "a.OnDestroy"), 1);
    EXPECT_THROW(probe->Owner(), std::logic_error);
}

TEST_F(SceneTest, ADestroyCallMayReshapeTheTreeThatIsBeingDestroyed) {
    auto& parent = Add<Probe>("parent");
    const Handle<Probe> child = &Add<Probe>("child");
    const Handle<Probe> other = &Add<Probe>("other");
    child->Owner().SetParent(&parent.Owner());
    parent.onDestroy = [&] {
        Add<Probe>("late").Owner().SetParent(&child->Owner());
        other->Owner().Destroy();
    };
    EXPECT_THROW(parent.Owner().SetParent(&child->Owner()), std::logic_error);
    parent.Owner().Destroy();
    Step();
    EXPECT_TRUE(GetScene().Roots().empty());
    EXPECT_THAT(calls, testing::IsSupersetOf({"child.OnDestroy", "late.OnDestroy", "other.OnDestroy"}));
}

TEST_F(SceneTest, LoadingASceneSparesOnlyTheKeptObjects) {
    GetScene().Create("kept").KeepAcrossScenes();
    GetScene().Create("dropped");
    GetScene().Load(Template("next.json", R"({"objects": [{"name": "new"}]})"));
    Step();
    EXPECT_TRUE(GetScene().Find("kept") && GetScene().Find("new"));
    EXPECT_FALSE(GetScene().Find("dropped"));
}

}  // namespace
