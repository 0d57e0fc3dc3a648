/*
 * Builds a small UI world from a list of problem strings and runs it a frame at a time. The
 * constructor composes the message once through Text(), keeps it in text_ and copies it into the
 * text component between BeginLoad() and EndLoad(), so later changes to the list do not reach the
 * screen. Frame() then advances this world alone.
 */
#include "app/common/ProblemScreen.h"

#include "engine/platform/EchoText.h"
#include "engine/runtime/FrameLoop.h"
#include "engine/scene/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

namespace app {

namespace {
// A problem names a file, an object path and a field: room for that on a phone's screen.
constexpr std::size_t kProblemChars = 240;

engine::Object& Element(engine::World& world, engine::Object& parent, const char* name, engine::Vec2 size) {
    engine::Object& o = world.CreateObject(name, &parent);
    engine::UiRect& rect = o.AddComponent<engine::UiRect>();
    rect.size = size;
    return o;
}
}  // namespace

std::string ProblemScreen::Text(const std::vector<std::string>& problems) {
    std::string text = "This level cannot be played: its content has problems.\n\n";
    // With 8 problems and kMaxListed at 6, six are printed and the tail says "(2 more)"; with 6 or
    // fewer there is no tail. An empty list still gives the heading and the closing lines.
    const std::size_t listed = std::min(problems.size(), kMaxListed);
    for (std::size_t i = 0; i < listed; ++i) text += engine::EchoText(problems[i], kProblemChars) + "\n\n";
    if (problems.size() > listed) text += "(" + std::to_string(problems.size() - listed) + " more)\n\n";
    text += "Your progress is kept as it was. Close the window; 'flexfling validate' lists every problem.";
    return text;
}

ProblemScreen::ProblemScreen(const std::vector<std::string>& problems)
    : world_(std::make_unique<engine::World>()), text_(Text(problems)) {
    engine::World& w = *world_;
    w.BeginLoad();
    engine::Object& root = w.CreateObject("ProblemScreen");
    root.AddComponent<engine::Canvas>();
    engine::Object& panel = Element(w, root, "Panel", {520.0f, 940.0f});
    panel.AddComponent<engine::UiImage>().color = engine::Color(0.10f, 0.11f, 0.14f, 1.0f);
    // The label is 40 units smaller than the panel in both directions (520 to 480, 940 to 900),
    // which leaves room around the text.
    engine::Object& label = Element(w, panel, "Text", {480.0f, 900.0f});
    engine::UiText& text = label.AddComponent<engine::UiText>();
    text.text = text_;
    text.fontSize = 20.0f;
    text.alignment = engine::TextAlign::left;
    text.verticalAlignment = engine::VerticalAlign::top;
    text.richText = false;  // a problem's text is shown as it is, never read as markup
    text.wrap = true;
    w.EndLoad();
}

void ProblemScreen::Frame(float dt) { engine::RunFrame(*world_, dt); }

}  // namespace app
