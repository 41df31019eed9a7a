// quorin-password: writes the scrambled password file that Quorin reads with /P. Never prints the password.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/common/temporary_files.h"
#include "tools/common/tool_arguments.h"
#include "tools/common/whole_file.h"
#include "tools/password_file/password_file_writer.h"

namespace {

// Turns a password from the command line or standard input into a scrambled password file. main
// parses the arguments, settles the overwrite and empty-password questions, then has
// BuildPasswordFile make the bytes in memory and passes them to WriteWholeFile, so OUTPUT is not
// touched before the password has been accepted. A rejected password comes back as a
// PasswordFileRefusal, which PrintRefusal looks up in a table of texts.
enum ExitCode { Written = 0, Failed = 1 };

const char UsageText[] =
    "usage: quorin-password [--plain] [--empty] [--force] OUTPUT -\n"
    "       quorin-password [--plain] [--empty] [--force] OUTPUT PASSWORD\n"
    "Writes OUTPUT, a password file for Quorin's /P switch.\n"
    "  -         read the password from the first line of standard input (keeps it out of the process list)\n"
    "  PASSWORD  take the password from the command line\n"
    "  --plain   write the form without header (up to 66 characters; with the header, up to 32)\n"
    "  --empty   allow an empty password (otherwise refused: an empty line is more often a slip)\n"
    "  --force   replace OUTPUT when it exists (otherwise refused)\n"
    "Only 7-bit characters can be stored. The file is written beside OUTPUT and renamed into its place\n"
    "once it reads back whole.\n"
    "Exit code: 0 written, 1 not written (it says why, and leaves nothing behind), 2 wrong arguments.\n";

struct RefusalText {
    PasswordFileRefusal refusal;
    const char* format;  // may take the form's capacity
};

// Each format gets exactly one size_t argument from PrintRefusal: a new text may hold one %zu or
// no conversion at all. A refusal without an entry here would print nothing, though main would
// still exit with 1.
const RefusalText RefusalTexts[] = {
    {PasswordFileRefusal::TooLong, "the password is longer than the %zu characters this form holds\n"},
    {PasswordFileRefusal::NotSevenBit, "the password has a character above 7Fh; only 7-bit characters can be stored\n"},
    {PasswordFileRefusal::LooksLikeHeader, "this password would read back as a file with header; leave out --plain\n"},
};

struct Arguments : ToolArguments {
    bool allowEmpty = false;
    bool overwrite = false;
    PasswordFileForm form = PasswordFileForm::WithHeader;
};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    // The setters write into `a` through references, so it has to outlive the parse. --plain needs
    // its own lambda because it sets an enum; the comma expression then returns true to accept the
    // option.
    const std::vector<ToolOption> options = {
        {"--plain", nullptr, [&](const std::string&) { return (a.form = PasswordFileForm::WithoutHeader), true; }},
        {"--empty", nullptr, SetFlag(a.allowEmpty)},
        {"--force", nullptr, SetFlag(a.overwrite)},
    };
    ParseToolArguments(argc, argv, options, a);
    if (a.problem.empty() && a.positional.size() != 2)
        a.problem = "OUTPUT and the password (or - for standard input) are needed, and nothing else";
    return a;
}

std::string FirstLineOfInput()
{
    // At end of input the line stays empty, and main treats that as an empty password.
    std::string line;
    std::getline(std::cin, line);
    // getline removes only the LF. From text with CR LF endings, "abc\r" would otherwise store the
    // CR as a fourth character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void PrintRefusal(PasswordFileRefusal refusal, PasswordFileForm form)
{
    for (const RefusalText& text : RefusalTexts) {
        if (text.refusal != refusal) continue;
        std::fputs("quorin-password: ", stderr);
        std::fprintf(stderr, text.format, PasswordFileCapacity(form));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    GuardTemporaryFiles();
    const Arguments arguments = ParseArguments(argc, argv);
    if (arguments.help) {
        std::fputs(UsageText, stdout);
        return Written;
    }
    if (!arguments.problem.empty()) return UsageError("quorin-password", arguments.problem);
    const std::string& output = arguments.positional[0];
    struct stat existing;
    // lstat does not follow links, so even a dangling symbolic link counts as existing. Testing
    // here spares the user typing a password in vain.
    if (!arguments.overwrite && lstat(output.c_str(), &existing) == 0) {
        std::fprintf(stderr, "quorin-password: %s exists; --force replaces it\n", output.c_str());
        return Failed;
    }
    const std::string password = arguments.positional[1] == "-" ? FirstLineOfInput() : arguments.positional[1];
    if (password.empty() && !arguments.allowEmpty) {
        std::fprintf(stderr, "quorin-password: the password is empty; --empty writes a file for an empty password\n");
        return Failed;
    }

    const PasswordFileBytes file = BuildPasswordFile(password, arguments.form);
    if (file.refusal != PasswordFileRefusal::None) {
        PrintRefusal(file.refusal, arguments.form);
        return Failed;
    }
    // The result is 0 or an errno value. EEXIST can still turn up here when OUTPUT appeared after
    // the lstat above.
    if (const int error = WriteWholeFile(output, file.bytes, arguments.overwrite)) {
        if (error == EEXIST) std::fprintf(stderr, "quorin-password: %s exists; --force replaces it\n", output.c_str());
        else std::fprintf(stderr, "quorin-password: %s\n", CannotWrite(output, error).c_str());
        return Failed;
    }
    const bool header = arguments.form == PasswordFileForm::WithHeader;
    // Only the length of the password is shown. Eight characters give 41 + 8 = 49 bytes with the
    // header and 8 bytes without.
    std::printf("quorin-password: wrote %s: %zu bytes, a password of %zu characters %s\n", output.c_str(),
                file.bytes.size(), password.size(),
                header ? "with the header: the firmware gets two bytes a character (password_form = cells)"
                       : "without header: the firmware gets one byte a character (password_form = bytes)");
    return Written;
}
