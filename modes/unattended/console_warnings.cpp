// The batch update's warnings: the lines, the F10/Esc prompt, one key.
#include "modes/unattended/console_warnings.h"

#include "base/console.h"
#include "base/messages.h"
#include "platform/firmware.h"

namespace {

// Prints a consecutive range of message numbers, both ends included, then hands back one key
// unjudged, so the caller decides what F10, Esc or another key means.
KeyCode WarnAndAsk(MessageId firstLine, MessageId lastLine)
{
    PrintText("\n\n");
    for (uint16_t number = firstLine; number <= lastLine; ++number) PrintMessageLine(number);
    PrintText("\n\n");
    PrintMessagesAs("%s %s\n", MsgPress, MsgContinueOrCancel);
    return ReadKey();
}

}  // namespace

KeyCode ShowKeyMismatchWarning() { return WarnAndAsk(MsgKeyMismatch1, MsgKeyMismatch5); }

KeyCode ShowOneWayWarning()
{
    // A suppressed warning looks to the caller like one answered with F10.
    if (OneWayWarningSuppressed()) return KeyF10;
    return WarnAndAsk(MsgOneWay1, MsgOneWay2);
}
