// What Belvane does for each way of ending its dialog: the questions it asks and the program it starts.
#include "behaviour_cases.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "check.h"
#include "expected_dialog.h"
#include "launcher_run.h"

namespace {

// One thing done to the dialog. Option clicks are waited for; the rest may open a box and are not.
struct Step {
    // Perform turns each kind into its own action: a click that is waited for, a click that is
    // not, a key to the focused control, or a posted system command.
    enum Kind { Option, Button, Key, SystemClose } kind;
    int value;  // control id or virtual key
};

constexpr Step Option(int id) { return {Step::Option, id}; }
constexpr Step Press(int id) { return {Step::Button, id}; }
constexpr Step Key(int virtualKey) { return {Step::Key, virtualKey}; }
constexpr Step SystemClose() { return {Step::SystemClose, SC_CLOSE}; }

// BoxOf gives the title, text and buttons to expect for each kind.
enum class BoxKind { InsertKey, FormatWarning, CannotStart };

struct Answer {
    BoxKind box;
    int button;
};

struct BehaviourCase {
    const char* name;
    std::vector<Step> steps;
    std::vector<Answer> answers;  // the boxes that must appear, in order, and the button pressed in each
    const ExpectedTool* missing;  // left out of Belvane's folder
    const ExpectedTool* started;  // the one program that must start, or nullptr
};

// The two answers that let the USB option go on: its tool is started only after OK here and Yes to
// the format warning.
const Answer kInsertOk{BoxKind::InsertKey, IDOK};
const Answer kFormatYes{BoxKind::FormatWarning, IDYES};

// Tools are held by address, because CheckWhatStarted and RunCase compare these pointers with the
// entries of kTools. A case without a started tool expects that no program runs at all.
const std::vector<BehaviourCase> kCases = {
    {"Exit button", {Press(kExitId)}, {}, nullptr, nullptr},
    {"Esc key", {Key(VK_ESCAPE)}, {}, nullptr, nullptr},
    {"Close from the system menu", {SystemClose()}, {}, nullptr, nullptr},
    {"Tab to OK and back to Exit, Enter", {Key(VK_TAB), Key(VK_TAB), Key(VK_RETURN)}, {}, nullptr, nullptr},
    {"flash option, OK", {Option(kFlashOptionId), Press(kOkId)}, {}, nullptr, &kNorvel},
    {"flash option, Enter on the option", {Option(kFlashOptionId), Key(VK_RETURN)}, {}, nullptr, &kNorvel},
    {"USB option, Cancel at the first question",
     {Option(kUsbKeyOptionId), Press(kOkId)},
     {{BoxKind::InsertKey, IDCANCEL}},
     nullptr,
     nullptr},
    {"USB option, No at the second question",
     {Option(kUsbKeyOptionId), Press(kOkId)},
     {kInsertOk, {BoxKind::FormatWarning, IDNO}},
     nullptr,
     nullptr},
    {"USB option, OK and Yes", {Option(kUsbKeyOptionId), Press(kOkId)}, {kInsertOk, kFormatYes}, nullptr, &kTesska},
    {"flash option then USB option, OK and Yes",
     {Option(kFlashOptionId), Option(kUsbKeyOptionId), Press(kOkId)},
     {kInsertOk, kFormatYes},
     nullptr,
     &kTesska},
    {"flash option with norvel.exe missing",
     {Option(kFlashOptionId), Press(kOkId)},
     {{BoxKind::CannotStart, IDOK}},
     &kNorvel,
     nullptr},
    {"USB option with tesska.exe missing",
     {Option(kUsbKeyOptionId), Press(kOkId)},
     {kInsertOk, kFormatYes, {BoxKind::CannotStart, IDOK}},
     &kTesska,
     nullptr},
};

struct ExpectedBox {
    std::wstring title;
    std::wstring text;
    bool wholeText;  // false: the text must contain it
    std::vector<int> buttons;
    bool icon;
};

// The path matters only for CannotStart, where the text need only contain it; the two questions
// are compared in full.
ExpectedBox BoxOf(BoxKind kind, const std::wstring& missingPath)
{
    switch (kind) {
    case BoxKind::InsertKey: return {kUsbKeyTitle, kInsertKeyText, true, {IDOK, IDCANCEL}, false};
    case BoxKind::FormatWarning: return {kUsbKeyTitle, kFormatWarningText, true, {IDYES, IDNO}, false};
    case BoxKind::CannotStart: return {kCaption, missingPath, false, {IDOK}, true};
    }
    // Reached only by a value outside the enumeration, as each named kind returns above.
    return {};
}

struct BoxContents {
    std::vector<int> buttons;
    bool icon = false;
};

BoxContents ContentsOf(HWND box)
{
    BoxContents contents;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Hidden children are skipped, so only what the user can see is counted.
        if (!IsWindowVisible(child)) continue;
        const DWORD style = GetWindowLongW(child, GWL_STYLE);
        // A static control's type is a value in the masked bits, not a flag, so it is compared
        // whole. The control must also hold an icon: an empty icon control does not count.
        if (ClassNameOf(child) == L"Button")
            contents.buttons.push_back(static_cast<int>(GetWindowLongPtrW(child, GWLP_ID)));
        else if (ClassNameOf(child) == L"Static" && (style & SS_TYPEMASK) == SS_ICON &&
                 SendMessageW(child, STM_GETICON, 0, 0) != 0)
            contents.icon = true;
    }
    // Children come in window order, which need not be the order in the table. CheckBox sorts the
    // expected ids too, so {IDYES, IDNO} matches either way round.
    std::sort(contents.buttons.begin(), contents.buttons.end());
    return contents;
}

// The ids 1 and 2 give "1,2" and an empty list gives "", so a failed comparison shows both whole
// lists.
std::wstring Joined(const std::vector<int>& numbers)
{
    std::wstring text;
    for (int n : numbers) text += (text.empty() ? L"" : L",") + std::to_wstring(n);
    return text;
}

// The brackets keep word limits visible: one argument "a b" gives [a b], while two give [a][b].
std::wstring Joined(const std::vector<std::wstring>& words)
{
    std::wstring text;
    for (const std::wstring& w : words) text += L"[" + w + L"]";
    return text;
}

void CheckBox(HWND box, HWND dialog, const ExpectedBox& expected, const std::string& name)
{
    // Message boxes keep their text in the static control with id 0xFFFF.
    const std::wstring text = TextOf(GetDlgItem(box, 0xFFFF));
    if (expected.wholeText) CheckEqual(text, expected.text, name + " text");
    else
        Check(text.find(expected.text) != std::wstring::npos,
              name + " names " + Narrow(expected.text) + ": \"" + Narrow(text) + "\"");
    std::vector<int> buttons = expected.buttons;
    std::sort(buttons.begin(), buttons.end());
    const BoxContents contents = ContentsOf(box);
    CheckEqual(Joined(contents.buttons), Joined(buttons), name + " button ids");
    CheckEqual(contents.icon, expected.icon, name + " shows an icon");
    // Ownership by the dialog keeps the box in front of it.
    Check(GetWindow(box, GW_OWNER) == dialog, name + " is owned by the dialog");
}

void CheckOptionClick(HWND dialog, int option)
{
    // The click has been handled when this returns, so the states read next are final.
    Check(ClickAndWait(GetDlgItem(dialog, option)), "click on option " + std::to_string(option) + " handled");
    // Both options are asked, so choosing one must also clear the other, as in the case that
    // clicks flash and then USB.
    for (int other : {kFlashOptionId, kUsbKeyOptionId})
        CheckEqual(SendMessageW(GetDlgItem(dialog, other), BM_GETCHECK, 0, 0),
                   other == option ? BST_CHECKED : BST_UNCHECKED,
                   "after clicking " + std::to_string(option) + ", option " + std::to_string(other));
}

void Perform(const Step& step, HWND dialog)
{
    switch (step.kind) {
    case Step::Option: CheckOptionClick(dialog, step.value); break;
    // Not waited for: OK may open a message box that stays until AnswerBoxes presses its button,
    // and waiting here would keep the test from getting there.
    case Step::Button: Click(GetDlgItem(dialog, step.value)); break;
    // The focus is looked up for each key, so an Enter after an option click goes to that option.
    case Step::Key: PressKey(FocusOf(dialog), step.value); break;
    // Posted rather than sent, so the test does not wait for the dialog to handle it.
    case Step::SystemClose: PostMessageW(dialog, WM_SYSCOMMAND, step.value, 0); break;
    }
}

// Every box in order; false when one did not appear, so the run cannot end by itself.
bool AnswerBoxes(LauncherRun& run, HWND dialog, const BehaviourCase& c, const std::wstring& missingPath)
{
    for (std::size_t i = 0; i < c.answers.size(); ++i) {
        const ExpectedBox expected = BoxOf(c.answers[i].box, missingPath);
        const std::string name = "box " + std::to_string(i + 1);
        // The two USB questions share a title. The wait at the end of each round, until the
        // answered box is gone, keeps the first from being taken for the second.
        const HWND box = run.WaitForBox(expected.title, dialog);
        if (!Check(box != nullptr, name + " \"" + Narrow(expected.title) +
                                       "\" appears; windows shown: " + Narrow(run.VisibleWindows())))
            return false;
        CheckBox(box, dialog, expected, name);
        Click(GetDlgItem(box, c.answers[i].button));
        Check(run.WaitUntilGone(box), name + " closes when answered");
    }
    return true;
}

void CheckWhatStarted(LauncherRun& run, const BehaviourCase& c, const std::wstring& folder, const std::wstring& working)
{
    // The exact count also catches a second program started beside the expected one.
    CheckEqual(run.ProgramsStarted(), c.started ? 1 : 0, "programs started");
    if (c.started) {
        // The tool may still be running after Belvane has ended, so its record is given time to
        // appear.
        const auto arguments = WaitForRecord(folder, c.started->recordName, kWaitMs);
        if (Check(arguments.has_value(), Narrow(c.started->fileName) + " ran from Belvane's folder"))
            CheckEqual(Joined(*arguments), Joined(c.started->arguments), Narrow(c.started->fileName) + " arguments");
    }
    for (const ExpectedTool* tool : kTools) {
        // The tool that should have started is exempt in Belvane's folder only; in the current
        // directory no tool may have left a record.
        if (tool != c.started) Check(!RecordExists(folder, tool->recordName), Narrow(tool->fileName) + " did not run");
        Check(!RecordExists(working, tool->recordName),
              "the " + Narrow(tool->fileName) + " in the current directory did not run");
    }
}

void RunCase(const BehaviourCase& c, std::size_t number)
{
    BeginCase(c.name);
    // The case number keeps the folders apart, so a record left by one case is not found by the
    // next.
    const std::wstring folder = NewFolder(L"case" + std::to_wstring(number));
    const std::wstring working = NewFolder(L"case" + std::to_wstring(number) + L"-working");
    CopyPrograms(folder, {L"Belvane.exe"});
    for (const ExpectedTool* tool : kTools) {
        // A missing tool is left out of this folder only. Its copy in the current directory stays,
        // so a search that went there would start it, and CheckWhatStarted would notice.
        if (tool != c.missing) CopyPrograms(folder, {tool->fileName});
        // Same-named programs in the current directory must never be the ones started.
        CopyPrograms(working, {tool->fileName});
    }
    // Empty when nothing is missing. Since an empty string is found in any text, a case that
    // expects CannotStart must name its missing tool for that check to mean something.
    const std::wstring missingPath = c.missing ? folder + L"\\" + c.missing->fileName : L"";

    LauncherRun run(folder, working);
    const HWND dialog = run.Started() ? run.WaitForDialog() : nullptr;
    if (!Check(dialog != nullptr, "dialog appears")) return;
    // All steps are done before any box is answered, so a step that opens a box must be the last
    // of its case.
    for (const Step& step : c.steps) Perform(step, dialog);
    if (!AnswerBoxes(run, dialog, c, missingPath)) return;
    const auto exitCode = run.WaitForExit();
    // Returning here also keeps the empty optional from being read below.
    if (!Check(exitCode.has_value(), "Belvane ends; windows still shown: " + Narrow(run.VisibleWindows()))) return;
    // Zero is expected of every case, also when the user cancels or the tool cannot be started.
    CheckEqual(*exitCode, 0, "exit code");
    // Comes after Belvane's end, when it can start nothing more.
    CheckWhatStarted(run, c, folder, working);
}

}  // namespace

void CheckBehaviourCases()
{
    // A case that fails returns early from RunCase only, so the remaining cases still run.
    for (std::size_t i = 0; i < kCases.size(); ++i) RunCase(kCases[i], i + 1);
}
