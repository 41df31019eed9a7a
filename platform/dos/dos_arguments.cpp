// The arguments after the program name: the PSP command tail split at blanks and tabs.
#include "platform/platform.h"

// The PSP's command tail (offset 80h of the program's segment): a length byte, then the characters.
extern "C" const uint8_t CommandTail[];

namespace {

// DOS keeps at most 127 characters of the tail; alternating one-character words give at most 64.
const uint16_t TailCapacity = 127;
const uint16_t ArgumentCapacity = (TailCapacity + 1) / 2;

char words[TailCapacity + 1];
const char* arguments[ArgumentCapacity];
uint16_t argumentCount;

bool IsSeparator(char c) { return c == ' ' || c == '\t'; }

// Taken before the program runs, while the tail (inside the default DTA) is certainly intact.
__attribute__((constructor)) void SplitCommandTail()
{
    uint16_t length = CommandTail[0];
    if (length > TailCapacity) length = TailCapacity;
    bool inWord = false;
    for (uint16_t i = 0; i < length; ++i) {
        char c = char(CommandTail[1 + i]);
        if (IsSeparator(c)) {
            words[i] = '\0';
            inWord = false;
            continue;
        }
        words[i] = c;
        if (!inWord) arguments[argumentCount++] = &words[i];
        inWord = true;
    }
    words[length] = '\0';
}

}  // namespace

uint16_t DosArgumentCount() { return argumentCount; }

// Past the last argument: the empty text.
const char* DosArgument(uint16_t index) { return index < argumentCount ? arguments[index] : ""; }
