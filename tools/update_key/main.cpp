// quorin-make-key: the update key for one notebook model, as a FAT disk image or a folder: QUORIN.COM,
// the BIOS image under the name the firmware asks for, a password file, MCU.BIN, their checksums in
// QUORIN.CRC and a batch file that points Quorin's run record at the key.
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "platform/host/profile_file.h"
#include "platform/host/virtual_notebook.h"
#include "program/command_line.h"
#include "tools/common/byte_size.h"
#include "tools/common/dos_name.h"
#include "tools/common/running_bios.h"
#include "tools/common/temporary_files.h"
#include "tools/common/tool_arguments.h"
#include "tools/common/whole_file.h"
#include "tools/inspect/dry_run.h"
#include "tools/update_key/checksum_list.h"
#include "tools/update_key/fat_image.h"

namespace {

namespace fs = std::filesystem;

// Gathers what a BIOS update needs and writes it as a disk image or into a folder. Compose loads
// the profile and the input files, checks the image and the switches against them, and returns a
// Key whose files are all in memory; only then does main call WriteFatKey or WriteFolder. The
// order inside Compose counts: the checksum list covers the files added before it, and the batch
// file comes last. Problems travel as exceptions to main, where BadArgument ends in ExitBadUsage
// and KeyRefusal in exit code 1.
enum ExitCode { Written = 0, Refused = 1 };
// VersionOffset and FamilyOffset count from the start of the header: a 4-byte tag, 5 bytes of
// version, then 5 bytes of family, 14 bytes in all. A header 64 bytes below the end of the image
// therefore fits.
enum : uint32_t { HeaderBelowEnd = 64, HeaderTagLength = 4, VersionOffset = 4, FamilyOffset = 9, FieldLength = 5 };
// The 64-bit factor makes the product 64 bits wide: 1024 cylinders of 516096 bytes are 528482304,
// the 504 MB that --size allows at most.
enum : size_t { CommandTailLimit = 126, MostKeyBytes = KeyMostCylinders * uint64_t(KeyCylinderBytes) };

const char UsageText[] =
    "usage: quorin-make-key --machine=PROFILE [OPTIONS] IMAGE OUTPUT\n"
    "Writes the update key for the notebook of PROFILE: a disk image with one FAT partition (OUTPUT),\n"
    "or with --folder the files in the folder OUTPUT. The key holds QUORIN.COM, IMAGE under the name\n"
    "the firmware asks for (its family and .BIN), the password file, MCU.BIN, QUORIN.CRC (their sizes\n"
    "and CRC-32 as cksum prints them) and a batch file that runs Quorin with its run record in\n"
    "\\QUORIN.LOG. IMAGE must have the flash's size and its header where the firmware shows it.\n"
    "  --machine=PROFILE  the notebook's machine profile\n"
    "  --flash=FILE       its running BIOS (default: the profile's flash_file, when it exists): the\n"
    "                     image is then put through the dry run of quorin-inspect, and refused when\n"
    "                     Quorin would refuse it\n"
    "  --name=NAME        the image's name on the key (default: FAMILY.BIN from its header)\n"
    "  --password=FILE    a password file for /P, under its own 8.3 name; /P NAME is added to the switches\n"
    "  --mcu=FILE         the microcode file, as MCU.BIN\n"
    "  --switches=TEXT    Quorin's switches (default /U)\n"
    "  --batch=NAME       the batch file's name (default UPDATE.BAT)\n"
    "  --quorin=FILE      the QUORIN.COM to put on the key (default: this build's)\n"
    "  --folder           write the files into the folder OUTPUT (made when missing)\n"
    "  --size=N[K|M]      the disk image's size, rounded up to whole cylinders of 504 KB, at least\n"
    "                     3 MB (default: the files and 1 MB)\n"
    "Nothing is overwritten; the key is written beside OUTPUT and renamed into its place once mtools\n"
    "reads every file back whole.\n"
    "Exit code: 0 written, 1 refused or not written (it says why, and leaves nothing behind), 2 wrong\n"
    "arguments or an input that cannot be used (a profile or file that cannot be read, a running BIOS\n"
    "of another size than flash_size).\n";

// An empty text means the option was not given; only the switches and the batch name start with a
// value.
struct Arguments : ToolArguments {
    std::string machine, flash, name, password, mcu, switches = "/U", batch = "UPDATE.BAT", quorin, size;
    bool folder = false;
    uint64_t sizeBytes = 0;  // --size, 0 when not given
};

Arguments ParseArguments(int argc, char** argv)
{
    Arguments a;
    const char* file = "the name of a file";
    // The options store straight into `a`, so it has to outlive the parse. --size keeps the text
    // beside the number because main repeats it in a message, and a size of 0 is turned down
    // because sizeBytes uses 0 for "not given".
    const std::vector<ToolOption> options = {
        {"--machine", "PROFILE", StoreText(a.machine), file},
        {"--flash", "FILE", StoreText(a.flash), file},
        {"--name", "NAME", StoreText(a.name), "a DOS 8.3 name"},
        {"--password", "FILE", StoreText(a.password), file},
        {"--mcu", "FILE", StoreText(a.mcu), file},
        {"--switches", "TEXT", StoreText(a.switches), "Quorin's switches"},
        {"--batch", "NAME", StoreText(a.batch), "a DOS 8.3 name ending in .BAT"},
        {"--quorin", "FILE", StoreText(a.quorin), file},
        {"--size", "N[K|M]",
         [&](const std::string& v) { return ParseByteSize(a.size = v, MostKeyBytes, a.sizeBytes) && a.sizeBytes != 0; },
         "a size up to 504 MB: bytes, or a number with K or M"},
        {"--folder", nullptr, SetFlag(a.folder)},
    };
    ParseToolArguments(argc, argv, options, a);
    // The first problem found is kept; the later tests run only while there is none.
    if (a.problem.empty() && a.machine.empty()) a.problem = "--machine=PROFILE is needed";
    if (a.problem.empty() && a.positional.size() != 2) a.problem = "IMAGE and OUTPUT are needed, and nothing else";
    return a;
}

// Where Quorin appends its run record: the key's root, on the drive the batch file runs from.
const char RunRecordName[] = "QUORIN.LOG";
const char ChecksumListName[] = "QUORIN.CRC";

// MicrocodeAreaSize serves twice: as the reading limit, which turns longer files away, and as the
// exact size Compose then asks for.
enum : uint64_t { ComFileLimit = 0x10000, PasswordFileLimit = 0x10000, MicrocodeAreaSize = 0x20000 };

// Why the key is not written.
struct KeyRefusal {
    std::string reason;
};

// An input that cannot be used (a profile or file that cannot be read): exit code 2, not 1.
struct BadArgument {
    std::string reason;
};

// Judged by its length before it is read: a 600 MB file is refused at once.
std::vector<uint8_t> ReadWhole(const std::string& path, const std::string& what, uint64_t limit)
{
    std::vector<uint8_t> bytes;
    // An empty text means the file was read; anything else is the reason, thrown so that main
    // exits as for wrong arguments.
    const std::string why = ReadWholeFile(path, limit, bytes);
    if (!why.empty()) throw BadArgument{what + " " + path + " " + why};
    return bytes;
}

// A field ends at its first zero byte or at its full width, whichever comes first. The caller
// answers for at + width staying inside `bytes`.
std::string Field(const std::vector<uint8_t>& bytes, uint32_t at, uint32_t width)
{
    std::string text;
    for (uint32_t i = 0; i < width && bytes[at + i] != 0; ++i) text += char(bytes[at + i]);
    return text;
}

// Printable and harmless in a batch line: no redirection, pipe or variable.
std::string Tame(const std::string& text)
{
    std::string tame;
    // Each character that is not a letter, digit, dot or hyphen becomes a question mark, so the
    // length stays: "AB%1" turns into "AB?1". The cast is needed because isalnum is undefined for
    // negative values.
    for (char c : text) tame += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '?';
    return tame;
}

std::string Hex(uint32_t value, int digits)
{
    char text[16];
    // `digits` is a minimum, filled with zeros: FFFC0h at 6 digits prints as 0FFFC0, and a longer
    // value is not cut.
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

// The first word of the second identity text: what the firmware names when it shows no header.
std::string ProfileFamily(const MachineProfile& profile)
{
    const std::string second = profile.identitySecond;
    // Without a blank, find returns npos and substr takes the whole text.
    return second.substr(0, second.find(' '));
}

struct ImageFacts {
    std::string family;   // from the header, or the profile's when the firmware shows none
    std::string version;  // "" without a header
    std::string familySource;
};

// The image against the profile: its size, its header, its family.
ImageFacts CheckImage(const std::vector<uint8_t>& image, const MachineProfile& profile, const std::string& profilePath,
                      const std::vector<uint8_t>& flash)
{
    // This test comes first because the header's position below is worked out from the profile's
    // flash size, not from the image's length.
    if (image.size() != profile.flashSize)
        throw KeyRefusal{"the image holds " + std::to_string(image.size()) + " bytes; this notebook's flash holds " +
                         std::to_string(profile.flashSize) + " (flash_size in " + profilePath + ")"};
    ImageFacts facts;
    // With no header shown there is nothing in the image to compare, so the profile's family is
    // taken over unchecked against the image and the version stays empty.
    if (!profile.identityHeader) {
        facts.family = ProfileFamily(profile);
        facts.familySource = "from identity_second in " + profilePath + " (the firmware shows no header)";
        return facts;
    }
    // Counted back from the end of the flash: with 100000h bytes the header lies at FFFC0h.
    const uint32_t at =
        profile.headerOffset == HeaderOffsetNearEnd ? profile.flashSize - HeaderBelowEnd : profile.headerOffset;
    if (Field(image, at, HeaderTagLength) != "$SIG")
        throw KeyRefusal{"the image has no $SIG header at 0x" + Hex(at, 6) +
                         ", where this notebook's firmware shows the running BIOS's header"};
    facts.family = Field(image, at + FamilyOffset, FieldLength);
    facts.version = Field(image, at + VersionOffset, FieldLength);
    // The family to match comes from the profile at first. When a running BIOS was read and has
    // the tag at the same place, its own header replaces the profile's word, and `source` follows
    // so that the message names the right origin.
    std::string notebook = ProfileFamily(profile), source = "identity_second in " + profilePath;
    if (!flash.empty() && Field(flash, at, HeaderTagLength) == "$SIG") {
        notebook = Field(flash, at + FamilyOffset, FieldLength);
        source = "the running BIOS's header";
    }
    // Both names pass through Tame, since header bytes can hold control characters that would
    // reach the terminal.
    if (facts.family != notebook)
        throw KeyRefusal{"the image's family is " + Tame(facts.family) + "; this notebook's is " + Tame(notebook) +
                         " (" + source + ")"};
    facts.familySource = "in the image's header, as in " + source;
    return facts;
}

struct Switches {
    std::string text;          // as the batch file passes them
    std::string passwordName;  // the file /P names, "" without /P
    bool forceLogo = false;
    bool microcode = false;
};

// The switches as Quorin's own parser reads them.
Switches CheckSwitches(const std::string& text, const std::string& passwordName)
{
    // The text goes into a batch line unquoted, so a character such as %, < or > would be acted on
    // by the command interpreter, and a line break would start a new command.
    for (char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c)) && std::string(" /-!._").find(c) == std::string::npos)
            throw KeyRefusal{std::string("the switches hold '") + c +
                             "': only letters, digits, blanks and / - ! . _ go into the batch file"};
    // The words are for the parser only; the batch file gets the text as it was typed, blanks
    // included.
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;) words.push_back(word);
    // The parser leaves its findings in the global RunOptions, so the order is fixed: install the
    // notebook with these words, parse, then read the options. What Compose needs is copied into
    // `switches` at once.
    MachineProfile profile;
    SetDefaultProfile(profile);
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), words);
    if (!ParseCommandLine()) throw KeyRefusal{"Quorin would answer the switches \"" + text + "\" with its usage text"};
    Switches switches;
    switches.text = text;
    switches.forceLogo = RunOptions.forceLogo != 0;
    switches.microcode = RunOptions.mode == RunModeMicrocode;
    // Three cases. A /P in the switches has to name the very file that --password puts on the key;
    // a password file without /P gets one added, so "/U" with PW.BIN becomes "/U /P PW.BIN"; with
    // neither, the switches stay as given.
    if (RunOptions.passwordFileGiven) {
        switches.passwordName = DosFileName(RunOptions.passwordFileName);
        if (switches.passwordName.empty() || switches.passwordName != passwordName)
            throw KeyRefusal{std::string("/P names ") + RunOptions.passwordFileName +
                             (passwordName.empty() ? ", but no --password=FILE puts a password file on the key"
                                                   : ", but the key's password file is " + passwordName)};
    } else if (!passwordName.empty()) {
        switches.text += " /P " + passwordName;
        switches.passwordName = passwordName;
    }
    // Measured after /P was added, so the limit applies to the line the batch file really passes.
    if (switches.text.size() > CommandTailLimit)
        throw KeyRefusal{"the switches are longer than DOS's command line of " + std::to_string(CommandTailLimit)};
    return switches;
}

// Writes the batch file with CR LF endings. `if errorlevel N` holds for N and everything above it,
// so 2 is tested before 1, and exit code 0 falls through to the first echo line.
std::string BatchText(const std::string& batch, const Switches& switches, const ImageFacts& facts, uint16_t board)
{
    // The echo lines show the name without its extension: UPDATE.BAT reports as UPDATE.
    const std::string name = batch.substr(0, batch.find('.'));
    std::string text = "@echo off\r\n";
    // The family and version may come straight from the image's header, so they are tamed before
    // they enter a line of the batch file.
    text += "rem " + batch + " by quorin-make-key: family " + Tame(facts.family) +
            (facts.version.empty() ? "" : ", version " + Tame(facts.version)) + ", board " + Hex(board, 4) + "h\r\n";
    text += std::string("SET QUORINLOG=\\") + RunRecordName + "\r\n";
    text += "QUORIN.COM " + switches.text + "\r\n";
    // No redirection sits behind a false `if` here: each branch jumps first.
    text += "if errorlevel 2 goto other\r\nif errorlevel 1 goto failed\r\n";
    text += "echo " + name + ": Quorin ended with exit code 0.\r\ngoto end\r\n";
    text += ":failed\r\necho " + name + ": Quorin ended with exit code 1.\r\ngoto end\r\n";
    text += ":other\r\necho " + name + ": Quorin ended with an exit code above 1.\r\n:end\r\n";
    return text;
}

// Folders made and files written stay only once the whole key is there.
void WriteFolder(const std::string& folder, const std::vector<KeyFile>& files)
{
    std::vector<TemporaryPath> made;
    // Newest first, files before the folders that hold them, when a refusal ends this.
    struct Undo {
        // A vector's own destructor does not promise to go from the back; pop_back does. The order
        // matters because a folder can be removed only once it is empty.
        std::vector<TemporaryPath>& made;
        ~Undo()
        {
            while (!made.empty()) made.pop_back();
        }
    } undo{made};
    std::vector<fs::path> missing;
    for (fs::path at = fs::absolute(folder).lexically_normal(); !at.empty() && !fs::exists(at); at = at.parent_path())
        missing.push_back(at);
    // The list starts at the deepest folder, and mkdir makes one level at a time, so it is walked
    // backwards: for /mnt/a/b below an existing /mnt, `a` is made before `b`.
    for (auto at = missing.rbegin(); at != missing.rend(); ++at) {
        if (mkdir(at->c_str(), 0777) != 0)
            throw KeyRefusal{"cannot make the folder " + folder + ": " + std::strerror(errno)};
        // Noted as soon as it exists, so that a failure on the next level removes this one too.
        made.emplace_back(at->string(), true);
    }
    // A regular file at this path passes the loops above, since it exists and nothing needs
    // making; it is caught here.
    if (!fs::is_directory(folder)) throw KeyRefusal{folder + " exists and is no folder; nothing is overwritten"};
    // Every name is checked before the first file is written. Entries are compared in the form
    // DosFileName gives them, because a folder on the host can hold the same DOS name in another
    // spelling.
    for (const KeyFile& file : files)
        for (const fs::directory_entry& entry : fs::directory_iterator(folder))
            if (DosFileName(entry.path().filename().string()) == file.name)
                throw KeyRefusal{folder + " already holds " + entry.path().filename().string() +
                                 "; nothing is overwritten"};
    for (const KeyFile& file : files) {
        const std::string path = (fs::path(folder) / file.name).string();
        // With overwriting off, a file that appeared since the check above is still refused.
        if (const int failure = WriteWholeFile(path, file.bytes, false)) throw KeyRefusal{CannotWrite(path, failure)};
        made.emplace_back(path, false);
    }
    // Reached only when the last file is written. Each path must be marked before the list is
    // cleared, since destroying an unmarked entry is what undoes it.
    for (TemporaryPath& path : made) path.Keep();
    made.clear();
}

// `files` keeps the order in which main lists them and the writers store them, with the batch file
// at the end.
struct Key {
    std::vector<KeyFile> files;
    std::string imageName;
    std::string batch;
    Switches switches;
    ImageFacts facts;
    std::string verdict;  // the dry run's, "" without a running BIOS
};

// Does all the reading and checking and writes nothing, so a refusal thrown here leaves no trace
// on the disk. The profile has to be loaded first: its flash size, header position and identity
// drive the checks that follow.
Key Compose(const Arguments& arguments)
{
    MachineProfile profile;
    std::string error;
    if (!LoadProfileFile(arguments.machine, profile, error)) throw BadArgument{error};
    const std::string& imagePath = arguments.positional[0];
    const std::vector<uint8_t> image = ReadWhole(imagePath, "the image", FlashSizeLimit);
    RunningBios running;
    // Without a running BIOS `running.bytes` is empty, which is no error: CheckImage then relies
    // on the profile alone and the dry run is left out.
    error = ReadRunningBios(arguments.flash, profile.flashFile, profile.flashSize, arguments.machine, running);
    if (!error.empty()) throw BadArgument{error};
    // References into `running`, which stays in scope until Compose returns.
    const std::vector<uint8_t>& flash = running.bytes;
    const std::string& flashPath = running.path;

    Key key;
    key.facts = CheckImage(image, profile, arguments.machine, flash);
    // The default name is built from the family, such as QA1.BIN for QA1. Header bytes can make a
    // name DOS does not take, so the result is tested even when --name was not given.
    key.imageName = DosFileName(arguments.name.empty() ? key.facts.family + ".BIN" : arguments.name);
    if (key.imageName.empty())
        throw KeyRefusal{arguments.name.empty() ? "the family \"" + Tame(key.facts.family) + "\" makes no DOS file name"
                                                : "--name=" + arguments.name + " is no DOS 8.3 name"};
    key.batch = DosFileName(arguments.batch);
    // Five characters are the least that leave one before ".BAT". The length tests come first, so
    // that size() - 4 cannot wrap.
    if (key.batch.empty() || key.batch.size() < 5 || key.batch.compare(key.batch.size() - 4, 4, ".BAT") != 0)
        throw KeyRefusal{"--batch=" + arguments.batch + " is no DOS 8.3 name ending in .BAT"};

    const std::string quorinPath = arguments.quorin.empty() ? QUORIN_COM_DEFAULT : arguments.quorin;
    if (quorinPath.empty()) throw KeyRefusal{"this build has no QUORIN.COM: give --quorin=FILE"};
    key.files.push_back({"QUORIN.COM", ReadWhole(quorinPath, "QUORIN.COM", ComFileLimit)});
    key.files.push_back({key.imageName, image});
    std::string passwordName;
    // Optional, so that having no password file stays distinct from having an empty one when this
    // goes to the dry run.
    std::optional<std::vector<uint8_t>> password;
    if (!arguments.password.empty()) {
        passwordName = DosFileName(BaseName(arguments.password));
        if (passwordName.empty())
            throw KeyRefusal{"the password file's name " + BaseName(arguments.password) +
                             " is no DOS 8.3 name: give it one (such as PW.BIN)"};
        password = ReadWhole(arguments.password, "the password file", PasswordFileLimit);
        key.files.push_back({passwordName, *password});
    }
    if (!arguments.mcu.empty()) {
        std::vector<uint8_t> mcu = ReadWhole(arguments.mcu, "the microcode file", MicrocodeAreaSize);
        // ReadWhole has already turned away anything longer, so what this catches is a file that
        // is too short.
        if (mcu.size() != MicrocodeAreaSize)
            throw KeyRefusal{"the microcode file " + arguments.mcu + " holds " + std::to_string(mcu.size()) +
                             " bytes; /M programs the microcode area of exactly " + std::to_string(MicrocodeAreaSize)};
        key.files.push_back({"MCU.BIN", std::move(mcu)});
    }
    // Comes after the password file because CheckSwitches compares /P with that file's name or
    // adds it.
    key.switches = CheckSwitches(arguments.switches, passwordName);
    // Only this direction is refused: --mcu without /M puts MCU.BIN on the key and leaves it
    // unused by these switches.
    if (key.switches.microcode && arguments.mcu.empty()) throw KeyRefusal{"/M programs MCU.BIN: give --mcu=FILE"};
    // Made at this point so that it covers Quorin, the image, the password file and the microcode,
    // but neither itself nor the batch file.
    const std::string checksums = ChecksumList(key.files);
    key.files.push_back({ChecksumListName, std::vector<uint8_t>(checksums.begin(), checksums.end())});
    // Added empty so that its name takes part in the duplicate check. The text is filled in below
    // through back(), so nothing may be appended after it.
    key.files.push_back({key.batch, {}});
    // Compares each name with those before it. Names given by the user can collide with fixed
    // ones: --name=QUORIN.COM is refused here.
    for (size_t i = 0; i < key.files.size(); ++i) {
        if (key.files[i].name == RunRecordName)
            throw KeyRefusal{std::string(RunRecordName) + " is where Quorin writes its run record on the key"};
        for (size_t j = 0; j < i; ++j)
            if (key.files[i].name == key.files[j].name)
                throw KeyRefusal{"two files would be named " + key.files[i].name + " on the key"};
    }
    const std::string batch = BatchText(key.batch, key.switches, key.facts, profile.boardId);
    key.files.back().bytes.assign(batch.begin(), batch.end());

    // The verdict stays empty on this path, and main then prints a hint instead.
    if (flash.empty()) return key;
    DryRunRequest request;
    request.profile = profile;
    request.flash = flash;
    request.image = image;
    request.imageName = imagePath;
    // The bytes are handed over as read, still scrambled, just as they go onto the key.
    request.passwordFile = password;
    request.forceLogo = key.switches.forceLogo;
    const DryRunResult result = DryRun(request);
    // Only a refusal stops the key; the text of any other verdict is kept for main to print.
    if (result.verdict == Verdict::Refuse)
        throw KeyRefusal{"on the running BIOS " + flashPath + " Quorin " + result.verdictText +
                         " (quorin-inspect shows why)"};
    key.verdict = result.verdictText;
    return key;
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
    if (!arguments.problem.empty()) return UsageError("quorin-make-key", arguments.problem);
    const std::string& output = arguments.positional[1];
    try {
        struct stat existing;
        // Applies to the disk image only, since a folder may exist already and WriteFolder makes
        // its own checks. Asking before Compose saves reading all the inputs for nothing.
        if (!arguments.folder && lstat(output.c_str(), &existing) == 0)
            throw KeyRefusal{output + " exists; nothing is overwritten"};
        const Key key = Compose(arguments);
        uint64_t total = 0;
        for (const KeyFile& file : key.files) total += file.bytes.size();
        std::string where;
        if (arguments.folder) {
            WriteFolder(output, key.files);
            where = "the folder " + output;
        } else {
            // Without --size, 1 MB is added to the files, which leaves space for the FAT
            // structures and for run records. Files of 4 MB make 5242880 bytes, rounded up to 11
            // cylinders.
            const uint32_t cylinders = CylindersFor(arguments.size.empty() ? total + (1 << 20) : arguments.sizeBytes);
            // Rounding up adds less than one cylinder, so a larger gain can only come from the
            // minimum. --size=1M becomes 6 cylinders and is reported; --size=3M becomes 7 by
            // rounding alone and is not.
            if (!arguments.size.empty() &&
                uint64_t(cylinders) * KeyCylinderBytes > arguments.sizeBytes + KeyCylinderBytes)
                std::printf("quorin-make-key: --size=%s raised to %u cylinders, the fewest DOSBox mounts as a disk\n",
                            arguments.size.c_str(), unsigned(cylinders));
            FatKey fat;
            std::string error;
            if (!WriteFatKey(output, cylinders, key.files, fat, error)) throw KeyRefusal{error};
            where = output + ", a " + std::to_string(uint64_t(cylinders) * KeyCylinderBytes) + "-byte disk image (" +
                    fat.fatType + " partition from sector " + std::to_string(KeyPartitionStart) + ")";
            where +=
                "\n  in DOSBox: imgmount d " + output + " -size 512,63,16," + std::to_string(cylinders) + " -t hdd";
        }
        // The report starts only after the key is in place; a failure while writing has already
        // left through an exception.
        std::printf("quorin-make-key: wrote %s\n", where.c_str());
        for (const KeyFile& file : key.files) std::printf("  %-12s %9zu bytes\n", file.name.c_str(), file.bytes.size());
        std::printf("  %s runs: QUORIN.COM %s\n", key.batch.c_str(), key.switches.text.c_str());
        std::printf("  each run appends its record to \\%s on the key (quorin-fleet reads them)\n", RunRecordName);
        std::printf("  family %s %s\n", Tame(key.facts.family).c_str(), key.facts.familySource.c_str());
        if (!key.verdict.empty()) std::printf("  dry run on the running BIOS: %s\n", key.verdict.c_str());
        else std::printf("  no running BIOS given: quorin-inspect --flash=FILE tells what Quorin would do\n");
    } catch (const BadArgument& bad) {
        std::fprintf(stderr, "quorin-make-key: %s\n", bad.reason.c_str());
        return ExitBadUsage;
    } catch (const KeyRefusal& refusal) {
        std::fprintf(stderr, "quorin-make-key: %s\n", refusal.reason.c_str());
        return Refused;
    } catch (const std::runtime_error& failure) {
        // Library failures arrive here, such as the filesystem_error that directory_iterator
        // throws for a folder it cannot read. The two structs above derive from nothing, so this
        // handler cannot take their place.
        std::fprintf(stderr, "quorin-make-key: %s\n", failure.what());
        return Refused;
    }
    return Written;
}
