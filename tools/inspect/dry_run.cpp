// A dry run of /U on a virtual notebook: the program's own start-up and its own checks of /U,
// followed through their trace points, stopped before anything is written; the image and password
// file are copies in a temporary folder that is removed afterwards.
#include "tools/inspect/dry_run.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "base/enum_table.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "base/run_trace.h"
#include "engine/checksum_list.h"
#include "engine/compatibility.h"
#include "engine/compatibility_tables.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/platform_query.h"
#include "modes/unattended/batch_update.h"
#include "platform/firmware.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "program/startup.h"
#include "sim/key_script.h"
#include "tools/common/temporary_files.h"
#include "tools/common/whole_file.h"
#include "tui/keyboard.h"

namespace {

namespace fs = std::filesystem;

// Runs the program's own start-up and /U checks on a virtual notebook and turns what happens into
// labelled report rows and one verdict. DryRun makes a WorkFolder and runs an Inspection in it;
// the program's trace points come back to that Inspection, which reads the program's globals as
// they stand at that step. Printed text gathers in a console buffer and supplies the words of a
// refusal. A run usually ends by an exception thrown through the program's code and caught in Run.
// The program's state is global, so passes follow one another, and the run options are put back
// before a second one.
const char PasswordFileName[] = "QPW.BIN";

// ChecksumChecked indexes this table by the verdict's value, so the entries must stand in the
// order of the enumerators; the assertion below stops the build otherwise.
constexpr EnumEntry<ChecksumVerdict, const char*> ChecksumTexts[] = {
    {ChecksumNoList, "no QUORIN.CRC beside the image: not checked"},
    {ChecksumMatches, "the image staged matches its line in QUORIN.CRC"},
    {ChecksumDamaged, "the image staged does not match its line in QUORIN.CRC (size or CRC-32), or has none"},
};
static_assert(CoversInOrder(ChecksumTexts, ChecksumNoList, ChecksumDamaged),
              "a text for each verdict of the checksum list, in its order");

// Ends the dry run with a refusal the program would not put in these words.
struct Refusal {
    std::string text;
};

// Ends the dry run once its verdict is known, before the program would ask or write anything.
struct VerdictReached {};

// Upper-case and zero-padded to at least `digits`; a wider value is not cut, so Hex(0x1234, 2)
// gives "1234". The buffer has room for the eight digits a 32-bit value can need.
std::string Hex(uint32_t value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, value);
    return text;
}

std::string Offset(uint32_t value) { return "0x" + Hex(value, 6); }

// The end shown is the last byte inside: start 0x1000 and size 0x200 give 0x001000-0x0011FF. The
// size must not be zero, or the end would come out before the start; the callers skip empty
// regions.
std::string Range(uint32_t start, uint32_t size) { return Offset(start) + "-" + Offset(start + size - 1); }

// The catalogue's lines as the program prints them, one after the other.
std::string Lines(std::initializer_list<MessageId> ids)
{
    std::string text;
    for (MessageId id : ids) text += (text.empty() ? "" : " / ") + std::string(MessageText(id));
    return text;
}

// Header text fields end at the first NUL or after five characters.
std::string Field(const uint8_t* bytes, size_t width)
{
    std::string text;
    for (size_t i = 0; i < width && bytes[i] != 0; ++i) {
        const uint8_t c = bytes[i];
        // A byte outside printable ASCII is shown as an escape, 0x07 as \x07, so that damaged
        // headers cannot upset the report's lines.
        text += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : "\\x" + Hex(c, 2);
    }
    return text;
}

// Reads as far as the end of the family field, so the caller must have made sure that the whole
// header lies within its buffer.
std::string DescribeHeader(const uint8_t* header)
{
    return "tag " + Field(header, 4) + ", version " + Field(header + SigVersionOffset, 5) + ", family " +
           Field(header + SigFamilyOffset, FamilyNameLength);
}

// Little-endian: the bytes 78 56 34 12 give 0x12345678. Bytes past the end count as zero, so
// callers need no length check of their own here.
uint32_t Dword(const std::vector<uint8_t>& bytes, uint32_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | (at + i < bytes.size() ? bytes[at + i] : 0);
    return value;
}

// The copies in the work folder, removed with it however the tool ends.
std::vector<TemporaryPath> WorkFiles;

void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    const std::string full = fs::absolute(path).string();
    // Listed before the write, so that a copy cut short by an error is already among the files to
    // remove. The name is absolute because the current directory changes back before the list is
    // cleared.
    WorkFiles.emplace_back(full, false);
    if (const int error = WriteWholeFile(full, bytes, false))
        throw std::runtime_error("cannot copy into the temporary folder: " + CannotWrite(full, error) +
                                 " (TMPDIR picks another folder)");
}

// A temporary folder that is the current directory while it lives, as DOS's current directory is
// where the program opens its files.
class WorkFolder {
public:
    WorkFolder()
    {
        // mkdtemp replaces the six X's in place, so this must be a writable string; afterwards it
        // holds the name of the folder made.
        std::string pattern = (fs::temp_directory_path() / "quorin-inspect-XXXXXX").string();
        const StopsHeld held;
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno) +
                                     " (TMPDIR picks another folder)");
        path_ = pattern;
        temporary_ = TemporaryPath(path_.string(), true);
        // Kept before the change of directory, since the destructor has to leave the folder for
        // this one before it removes it.
        previous_ = fs::current_path();
        fs::current_path(path_);
    }
    // The order matters: step out of the folder, let go of the copies in it, then remove the
    // folder itself. The error_code forms do not throw on a file system error, which a destructor
    // must not do while another exception is under way.
    ~WorkFolder()
    {
        std::error_code ignored;
        fs::current_path(previous_, ignored);
        WorkFiles.clear();
        fs::remove_all(path_, ignored);
    }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
    fs::path previous_;
    TemporaryPath temporary_;
};

class Inspection;
// The trace hook is a plain function with no object to go with it, so Listen finds the running
// Inspection here. Set only while Run is at work.
Inspection* Listening;

// One pass of the program over one request. It keeps references to the request and the result, so
// both must outlive it; a second pass takes a new Inspection, with an empty console buffer and no
// prompt seen.
class Inspection {
public:
    Inspection(const DryRunRequest& request, DryRunResult& result) : request_(request), result_(result) {}

    // The listener is set before start-up so that the trace points reached there are heard too.
    // VerdictReached needs no handling, as Verdicts has filled in the result before it is thrown;
    // the other three ends become a refusal, each with its own source for the words.
    void Run()
    {
        Listening = this;
        TraceListener = Listen;
        try {
            StartUpAsTheProgram();
            Identity();
            if (!request_.image) NameOnly();
            else {
                DescribeImage(*request_.image);
                Checks();
            }
        } catch (const VerdictReached&) {
        } catch (const Refusal& refusal) {
            Refuse(refusal.text);
        } catch (const ProgramExit&) {
            // The note is non-empty only when the console holds the message about an invalid
            // password file. It thus also tells this exit from other start-up refusals, and DryRun
            // makes its second pass on the strength of it.
            const std::string note = PasswordFileNote();
            result_.passwordFileRefused = !note.empty();
            Refuse(ConsoleLines() + note);
        } catch (const MachineFault& fault) {
            Refuse("the virtual notebook stopped the program: " + fault.what);
        }
        TraceListener = nullptr;
        Listening = nullptr;
    }

private:
    static void Listen(TracePoint point, uint8_t result) { Listening->Heard(point, result); }

    void Refuse(const std::string& text)
    {
        // DryRun cuts this same "would refuse: " off the text by its length when it quotes a
        // password file refusal, so the two must stay alike.
        result_.verdict = Verdict::Refuse;
        result_.verdictText = "would refuse: " + text;
    }

    void Section(const std::string& title) { result_.sections.push_back(ReportSection{title, {}}); }

    void Row(const std::string& label, const std::string& text)
    {
        // Goes into the section opened last, so Section must have been called before the first
        // Row; StartUpAsTheProgram opens one before the program runs.
        result_.sections.back().rows.push_back({label, text});
    }

    // A refused password file: whether its form is the one this firmware takes, or its password is
    // another. Both read "invalid password in file" on the console.
    std::string PasswordFileNote() const
    {
        if (!request_.passwordFile || console_.find(MessageText(MsgPasswordFileInvalid)) == std::string::npos)
            return "";
        const std::vector<uint8_t>& file = *request_.passwordFile;
        const char tag[] = "_QXPSWD_";
        // The length is tested first so that a short file is not read past its end. Eight
        // characters are compared, which leaves out the NUL that ends the literal.
        const bool header = file.size() >= 8 && std::equal(tag, tag + 8, file.begin());
        const bool cells = request_.profile.passwordForm == PasswordFormCells;
        const char* holds = header ? "the file has the header (two bytes a character)"
                                   : "the file has no header (one byte a character)";
        // A header belongs with the cells form and no header with the bytes form. A file with the
        // header on a firmware that takes bytes lands here and is told to use --plain; where both
        // agree, the form is ruled out and only the password itself is left to blame.
        if (header != cells)
            return std::string(" (") + holds + ", and this firmware takes password_form = " +
                   (cells ? "cells: write it without --plain)" : "bytes: write it with --plain)");
        return std::string(" (") + holds + ", the form this firmware takes: the password itself differs)";
    }

    // What the program printed since the last step that passed: the words of its refusal.
    std::string ConsoleLines()
    {
        // Line ends become separators and trailing ones are dropped: "A\r\nB\r\n" gives "A / B".
        std::string text;
        for (char c : console_) {
            if (c == '\r') continue;
            text += c == '\n' ? " / " : std::string(1, c);
        }
        while (text.size() >= 3 && text.compare(text.size() - 3, 3, " / ") == 0) text.resize(text.size() - 3);
        return text;
    }

    // The program's start-up with the switches /U would be given, up to the hand-over.
    void StartUpAsTheProgram()
    {
        Section("Notebook");
        std::vector<std::string> arguments = {"/U"};
        if (request_.forceLogo) arguments.push_back("/f");
        if (request_.passwordFile) {
            // Written into the current directory under the bare name that /P is given, and before
            // StartUp, which ends with a refusal if it does not accept the file.
            WriteBytes(PasswordFileName, *request_.passwordFile);
            arguments.insert(arguments.end(), {"/P", PasswordFileName});
        }
        auto notebook = std::make_unique<VirtualNotebook>(request_.profile);
        // Must come before the notebook is moved into InstallNotebook, after which this pointer is
        // null. With no bytes given the flash stays as the notebook made it.
        if (!request_.flash.empty()) notebook->Flash() = request_.flash;
        InstallNotebook(std::move(notebook), arguments);
        // Capture starts before StartUp, because a refusal printed there is read back from this
        // buffer once ProgramExit arrives.
        CaptureStdout(&console_);
        StartUp();
        // Reached only if start-up passed; when it ends the program instead, the report has just
        // the rows its trace points added.
        Row("power", OnAcPower ? "AC" : "battery");
        DescribeRegions();
    }

    // Called from inside the program. What `result` means depends on the point: a yes or no, the
    // number of a password attempt, or the value of an outcome enum. Handlers may throw to end the
    // dry run at that very step.
    void Heard(TracePoint point, uint8_t result)
    {
        switch (point) {
        case TraceBoardRead: Row("board", Hex(BoardId, 4) + "h"); break;
        case TraceFlashSized:
            Row("flash", std::to_string(ImageSize) + " bytes (" + Offset(ImageSize) + "), " +
                             (MailboxPresent ? "mailbox at " + Hex(FirmwareMailbox, 8) + "h" : "block path"));
            break;
        case TracePasswordAsked: PasswordAsked(result); break;
        case TraceAcPowerChecked:
            if (result) Row("AC power", "on AC");
            break;
        case TracePasswordChecked:
            if (result) Row("setup password", PasswordRow());
            break;
        case TraceImageFileChecked: ImageFileChecked(result); break;
        case TraceUpgradePathChecked: UpgradePathChecked(result); break;
        case TraceImageJudged: ImageJudged(LoadOutcome(result)); break;
        // No row of its own, but a nonzero result still clears the console below.
        case TraceImageLoadChecked: break;
        case TraceChecksumChecked: ChecksumChecked(ChecksumVerdict(result)); break;
        }
        // A step that passed makes its output stale. Clearing here keeps in the buffer only what
        // was printed since, which is what ConsoleLines quotes as the reason of a refusal.
        if (result) console_.clear();
    }

    void DescribeRegions()
    {
        if (!RegionsKnown) {
            Row("regions", "not reported: no probe words, no logo area");
            return;
        }
        static const char* const Names[RegionCount] = {"region 1", "region 2", "region 3", "region 4 (logo)"};
        for (uint8_t i = 0; i < RegionCount; ++i) {
            const FlashRegion& region = RegionTable[i];
            // Empty regions have no last byte to show, and Range relies on not getting one.
            if (region.size == 0) continue;
            std::string note;
            if (i == 0) note = ", holds the probe words";
            if (i == 1 && !CompareRegion2) note = ", left out of verification";
            if (i == 3) {
                // The mailbox case is tested first and so wins over /f: with a mailbox the row
                // says the logo is left to the firmware even when the switch was given.
                if (MailboxPresent) note = ", left to the mailbox firmware";
                else if (RunOptions.forceLogo) note = ", written from the file (/f)";
                else note = ", kept from the running BIOS (/f writes the file's)";
                // The sum is the first offset after the region, so a region that ends exactly at
                // the trailer's offset does not cover it and gets no remark.
                if (region.start + region.size > ImageSize - TrailerFromEnd)
                    note += "; it covers the trailer byte, so the key check sees the running BIOS's own";
            }
            Row(Names[i], Range(region.start, region.size) + note);
        }
    }

    // The firmware's identity answer and the file name the program derives from it.
    void Identity()
    {
        // Besides the name, this fills ImageIdentity, which the later rows about headers, families
        // and versions read. On failure expectedFileName stays empty, and NameOnly, Checks and
        // ImageFileChecked each take that as "the firmware names no file".
        if (!LocateImage(".BIN")) {
            Row("expected file", "none: " + WhyNoName());
            return;
        }
        result_.expectedFileName = ImageIdentity.fileName;
        if (ImageIdentity.headerFound)
            Row("running header",
                "at " + Offset(ImageIdentity.headerOffset) + ": " + DescribeHeader(ImageIdentity.runningHeader));
        Row("expected file", std::string(ImageIdentity.fileName) + (ImageIdentity.headerFound
                                                                        ? ", named by the running header's family"
                                                                        : ", named by the firmware's identity texts"));
    }

    void NameOnly()
    {
        if (result_.expectedFileName.empty()) {
            // Only the text is set, as a fresh DryRunResult already stands at Refuse.
            result_.verdictText = "would refuse: " + Lines({MsgCannotRead});
            return;
        }
        result_.verdict = Verdict::Update;
        result_.verdictText = "the firmware names " + result_.expectedFileName;
    }

    // Asks the firmware again to tell the failures apart. An answer to the header call means that
    // an address was given but no header was found there; otherwise either there are no identity
    // texts or the second one gave no usable family.
    std::string WhyNoName()
    {
        uint8_t buffer[IdentityAnswerSize] = {};
        if (AskIdentity(IdentityHeaderAddress, buffer)) {
            const uint32_t address = Dword(std::vector<uint8_t>(buffer, buffer + 4), 0);
            // The sum wraps at 32 bits and so turns an address at the top of the 4 GB space into a
            // flash offset: with 0x100000 bytes of flash, FFF00400h becomes 0x000400.
            return "no $SIG header in the running BIOS at " + Hex(address, 8) + "h (flash " +
                   Offset(address + ImageSize) + ")" + (request_.flash.empty() ? ": the flash is erased" : "");
        }
        if (!request_.profile.identityNames) return "the firmware answers neither identity call";
        return "the second identity text does not begin with a family of up to five characters";
    }

    // The file's own bytes; the rules below say what the program made of them.
    void DescribeImage(const std::vector<uint8_t>& image)
    {
        Section("Image " + request_.imageName);
        std::string size = std::to_string(image.size()) + " bytes, the flash " + std::to_string(ImageSize);
        if (image.size() < ImageSize) size += ": too short, the program cannot read the whole image";
        else if (image.size() > ImageSize) size += ": the program reads the first " + std::to_string(ImageSize);
        Row("size", size);
        // Without a running header there is no offset at which to look in the file, so the report
        // on the image ends with its size.
        if (!ImageIdentity.headerFound) return;
        const uint32_t at = ImageIdentity.headerOffset;
        // The length test has to come first, since the two branches after it read the file at this
        // offset directly.
        if (at + SigHeaderSize > image.size()) Row("header", "at " + Offset(at) + ": beyond the end of the file");
        else if (Field(&image[at], 4) != "$SIG") Row("header", "at " + Offset(at) + ": no header (no $SIG tag there)");
        else Row("header", "at " + Offset(at) + ": " + DescribeHeader(&image[at]));
        // The rows below index the image up to the flash size without further tests, so a shorter
        // file must stop here.
        if (image.size() < ImageSize) return;
        uint32_t markerAt = 0;
        uint32_t marker = Dword(image, 0);
        // The low 16 bits hold the tag and the high 16 the flags. The start of the image is tried
        // first and the alternate offset only if the tag is not there. A high word of 0001h has
        // bit 0 set and is reported as one-way.
        if ((marker & 0xFFFF) != OneWayMarkerTag) {
            markerAt = MarkerAlternateOffset;
            marker = Dword(image, markerAt);
        }
        if ((marker & 0xFFFF) != OneWayMarkerTag) Row("one-way marker", "none");
        else
            Row("one-way marker", "at " + Offset(markerAt) + ", flags " + Hex(marker >> 16, 4) + "h" +
                                      ((marker >> 16) & 1 ? " (bit 0: one-way)" : ""));
        if (RegionsKnown) {
            const uint32_t probe = RegionTable[0].start + ProbeOffset;
            std::string words;
            for (uint32_t i = 0; i < ProbeWords; ++i) words += " " + Hex(Dword(image, probe + 4 * i), 8);
            Row("probe words", "at " + Offset(probe) + ":" + words);
        }
        const uint32_t trailerAt = ImageSize - TrailerFromEnd;
        // Mask 2 picks bit 1: a trailer of 12h has it set, one of 11h has it clear.
        Row("key trailer", "at " + Offset(trailerAt) + ": " + Hex(image[trailerAt], 2) + "h (bit 1 " +
                               (image[trailerAt] & 2 ? "set" : "clear") + ")");
        const FlashRegion& logo = RegionTable[3];
        if (RegionsKnown && logo.size != 0) {
            // Takes at most four bytes, and fewer from a smaller region, so the comparison with
            // LOGO does not read beyond the area.
            std::string text(image.begin() + logo.start, image.begin() + logo.start + std::min<uint32_t>(logo.size, 4));
            Row("logo area", Range(logo.start, logo.size) + (text == "LOGO" ? ", begins with LOGO" : ""));
        }
    }

    // The checks of /U themselves; a check that stops the update says why in the program's words.
    void Checks()
    {
        Section("Rules, in the order /U applies them");
        // The copy gets the name the firmware asks for, whatever the user's file is called, as
        // that is the name the program opens. With no name there is nothing to write, and the
        // program's own check reports it.
        if (!result_.expectedFileName.empty()) WriteBytes(result_.expectedFileName, *request_.image);
        if (request_.checksumList) WriteBytes(ChecksumListName, *request_.checksumList);
        // False means that the program has printed its reason, still held in the console buffer. A
        // verdict that lets the update go on does not return here; it leaves through
        // VerdictReached.
        if (!PassUpdateChecks()) throw Refusal{ConsoleLines()};
    }

    // The console prompt reads the profile's password from the key script; a second prompt means
    // the firmware refused it as typed.
    void PasswordAsked(uint8_t attempt)
    {
        if (attempt > 0)
            throw Refusal{
                "the console prompt sends the password one cell a character, and this firmware takes "
                "another form (password_form): only a password file written with --plain passes"};
        // Remembered for PasswordRow, which runs at the later point where the password has been
        // accepted.
        passwordAsked_ = true;
    }

    std::string PasswordRow() const
    {
        if (passwordAsked_) return "asked: /U prompts on the console (typed here: the profile's), or give /P FILE";
        return request_.passwordFile ? "accepted from the password file" : "not asked";
    }

    void ImageFileChecked(bool passed)
    {
        if (passed)
            Row("image file", ImageIdentity.headerFound ? "the header has the tag and the running BIOS's family"
                                                        : "found (no running header: nothing checked)");
        else if (result_.expectedFileName.empty()) Row("image file", "the firmware names none");
        else Row("image file", "refused: " + WhyFileRefused(*request_.image));
    }

    // Looks for the reason in the file's own bytes, in an order that matters: the length first, so
    // that the tag can be read, then the tag. What remains once both hold is a difference in
    // family.
    std::string WhyFileRefused(const std::vector<uint8_t>& image)
    {
        const uint32_t at = ImageIdentity.headerOffset;
        if (at + 14 > image.size()) return "the file ends before the header at " + Offset(at);
        if (Field(&image[at], 4) != "$SIG") return "no $SIG tag at " + Offset(at);
        return "the family differs from the running BIOS's " +
               Field(ImageIdentity.runningHeader + SigFamilyOffset, FamilyNameLength);
    }

    void UpgradePathChecked(bool passed)
    {
        const std::string versions = ImageIdentity.currentVersion + std::string(" to ") + ImageIdentity.newVersion;
        if (!passed) {
            const char* intermediate = nullptr;
            // Asked a second time only for its last argument: the trace point brings just pass or
            // fail, while this call gives the version that has to be installed in between.
            CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion, intermediate);
            Row("upgrade path", versions + " passes " + intermediate + ", which must be installed first");
            return;
        }
        std::string rows;
        for (const UpgradePathRow& row : UpgradePathTable)
            if (row.boardId == BoardId) rows += (rows.empty() ? "" : ", ") + std::string(row.version);
        const std::string board = "board " + Hex(BoardId, 4) + "h";
        Row("upgrade path", rows.empty() ? board + " has none"
                                         : board + " goes through " + rows + "; " + versions + " needs none first");
    }

    void ChecksumChecked(ChecksumVerdict verdict) { Row("checksum list", ChecksumTexts[verdict].value); }

    // After LoadImage: a refusal goes on to be printed; a verdict that lets /U go on ends the dry
    // run before its warnings wait for a key.
    void ImageJudged(LoadOutcome outcome)
    {
        // Done here for every outcome, since Heard clears only on a nonzero result. Whatever
        // refusal follows is then quoted without the messages of the loading.
        console_.clear();
        switch (outcome) {
        case LoadSavedBiosUnreadable: return;
        case LoadFlashUnreadable: Row("loading", "a read of the running BIOS failed"); return;
        case LoadFileUnreadable: Row("loading", "the image could not be read whole"); return;
        case LoadFileChanged: Row("loading", "the image read then lacks the header the check accepted"); return;
        case LoadFileDamaged: return;
        case LoadReady:
        case LoadNeedsConsent:
        case LoadRefusedAsOlder: break;
        }
        Row("loading", "the running BIOS read twice alike and saved; the image staged");
        // The analysis compares headers at the running header's offset, which means nothing when
        // none was found.
        if (ImageIdentity.headerFound) DescribeAnalysis();
        Verdicts();
        // A refusal as older does not throw: the program goes on to print its own words, and
        // Checks turns them into the verdict. The other two would go on towards the update, so
        // they must end here.
        if (outcome != LoadRefusedAsOlder) throw VerdictReached{};
    }

    // What the rules saw: the staged image after the logo area was kept.
    void DescribeAnalysis()
    {
        const std::vector<uint8_t>& image = *request_.image;
        if (RegionsKnown) {
            const bool erased = ProbeHasErasedWord(NewImageArea);
            std::string note = erased ? "an erased word: the threshold rule decides"
                                      : "no erased word: one-way unless the board is exempt";
            if (!erased && BoardListed(OneWayExemptBoards, OneWayExemptCount)) note += " (this board is)";
            Row("probe words", note);
        }
        if (BoardListed(ThresholdBoards, ThresholdBoardCount))
            Row("threshold", std::string("board ") + Hex(BoardId, 4) + "h: " + ThresholdVersion +
                                 " divides its versions" +
                                 (WritePreStep ? "; the update writes the pre-step first" : ""));
        else Row("threshold", "none for board " + Hex(BoardId, 4) + "h");
        const uint32_t trailerAt = ImageSize - TrailerFromEnd;
        const uint8_t seen = ReadPhysByte(NewImageArea + trailerAt);
        const uint8_t running = ReadPhysByte(SavedBiosArea + trailerAt);
        std::string trailer = "image " + Hex(seen, 2) + "h";
        // The staged copy and the file can differ at this byte when the logo area spans it, and
        // the key check works on the staged one.
        if (seen != image[trailerAt]) trailer += " (the logo area put the running BIOS's byte there)";
        trailer += ", running " + Hex(running, 2) + "h (bit 0 " + (running & 1 ? "set" : "clear") + ")";
        Row("key trailer", trailer);
        const uint32_t header = ImageIdentity.headerOffset;
        uint8_t written[SigHeaderSize];
        for (uint8_t i = 0; i < SigHeaderSize; ++i) written[i] = ReadPhysByte(NewImageArea + header + i);
        // A staged header unlike the file's means the logo area lies over it. The version in flash
        // would then stay the same after an update, which the user should know beforehand.
        if (!std::equal(written, written + SigHeaderSize, image.begin() + header))
            Row("written header", DescribeHeader(written) +
                                      ": the logo area covers the header, so the flash keeps the running one and "
                                      "the version will not change");
    }

    // Whether the image comes before the running BIOS, and what the rules make of that.
    std::string OlderRow() const
    {
        // Tested first because the program has already decided; the comparison below only
        // describes images it did not refuse.
        if (OlderRefused)
            return "refused: this board takes no version before " + std::string(ThresholdVersion) + " once it runs one";
        int16_t order = 0;
        // An order below zero means the new version comes before the current one. A missing header
        // or versions that cannot be compared give "no" as well, since nothing shows the image to
        // be older.
        if (!ImageIdentity.headerFound ||
            !CompareVersions(ImageIdentity.newVersion, ImageIdentity.currentVersion, order) || order >= 0)
            return "no";
        return std::string("yes: ") + ImageIdentity.newVersion + " is older than the running " +
               ImageIdentity.currentVersion + ", and this board's rules allow going back" +
               (OneWay ? "; the image is one-way: nothing before it can be installed afterwards" : "");
    }

    // Adds the closing rows and sets the verdict that VerdictReached then carries out of the
    // program. For an image refused as older it stops after the rows, leaving verdict and text to
    // the refusal that follows.
    void Verdicts()
    {
        Row("older image", OlderRow());
        Row("one-way", !OneWay ? "no" : OneWayWarningSuppressed() ? "yes; the firmware suppresses the warning" : "yes");
        Row("key", KeyMismatch ? "mismatch" : "matches");
        if (OlderRefused) return;
        std::string warnings;
        if (KeyMismatch) warnings = "the key warning (\"" + std::string(MessageText(MsgKeyMismatch1)) + " ...\")";
        // A suppressed one-way warning still has its row above but does not count here, so an
        // image that is one-way with a matching key can end as a plain update. With both warnings
        // the texts are joined by "and".
        if (OneWay && !OneWayWarningSuppressed())
            warnings += (warnings.empty() ? "" : " and ") + std::string("the one-way warning (\"") +
                        MessageText(MsgOneWay1) + " ...\")";
        std::string versions = ImageIdentity.fileName;
        if (ImageIdentity.headerFound)
            versions += ", " + std::string(ImageIdentity.currentVersion) + " to " + ImageIdentity.newVersion;
        else versions += " (the firmware shows no header: no version is checked)";
        if (!warnings.empty()) {
            result_.verdict = Verdict::Warn;
            result_.verdictText = "would warn: " + warnings + "; /U waits for F10 (go on) or Esc (stop); " + versions;
            return;
        }
        result_.verdict = Verdict::Update;
        result_.verdictText = "would update: " + versions;
    }

    const DryRunRequest& request_;
    DryRunResult& result_;
    std::string console_;
    bool passwordAsked_ = false;
};

// The console prompt reads keys; a person at it types the profile's password and Enter.
void TypeProfilePassword(MachineProfile& profile)
{
    // Drops whatever keys the profile scripted, which would otherwise be typed ahead of the
    // password.
    profile.keyCount = 0;
    // The extra one keeps a slot free for Enter: a limit of N takes at most N - 1 characters, and
    // a longer password is cut there.
    for (const char* c = profile.setupPassword; *c != '\0' && profile.keyCount + 1 < ScriptedKeyLimit; ++c)
        profile.keys[profile.keyCount++] = ScriptedKey{0, CharacterKey(*c)};
    profile.keys[profile.keyCount++] = ScriptedKey{0, KeyEnter};
}

}  // namespace

DryRunResult DryRun(const DryRunRequest& request)
{
    if (!request.flash.empty() && request.flash.size() != request.profile.flashSize)
        throw std::runtime_error("the running BIOS holds " + std::to_string(request.flash.size()) +
                                 " bytes; the profile's flash_size is " + std::to_string(request.profile.flashSize));
    DryRunRequest local = request;
    // Both file names are emptied in a local copy, leaving the caller's request as it was. The
    // flash contents come from the request's bytes instead.
    local.profile.flashFile[0] = '\0';
    local.profile.screenDump[0] = '\0';
    TypeProfilePassword(local.profile);
    // Start-up works its switches into the global RunOptions. This copy lets a second pass begin
    // from the same options as the first.
    const RunOptionsRecord loadedOptions = RunOptions;
    DryRunResult result;
    {
        // The folder is made before the Inspection, which writes its copies to the current
        // directory, and goes at the closing brace, before a second pass makes its own.
        WorkFolder folder;
        Inspection(local, result).Run();
    }
    // A refused password file ends start-up: the rules that follow are judged once more without it,
    // with the profile's password typed at the console prompt, under the same verdict.
    if (result.passwordFileRefused && local.image) {
        DryRunRequest withoutFile = local;
        // With no file, /P is left off the arguments and the program prompts instead, which the
        // keys typed by TypeProfilePassword answer.
        withoutFile.passwordFile.reset();
        RunOptions = loadedOptions;
        DryRunResult judged;
        {
            WorkFolder folder;
            Inspection(withoutFile, judged).Run();
        }
        for (ReportSection& section : judged.sections) {
            // A search from position 0 that must match at 0 is a test for the prefix; it picks the
            // section that Checks opens and leaves the notebook and image sections alone.
            if (section.title.rfind("Rules", 0) != 0) continue;
            section.rows.insert(
                section.rows.begin(),
                ReportRow{"password file",
                          "refused at start-up: " + result.verdictText.substr(std::strlen("would refuse: ")) +
                              "; the rules below take the profile's password at "
                              "the console prompt instead"});
        }
        // The second pass only supplies rows. Even if each rule passes there, the user's own run
        // would end at the password file, so the first verdict and its text replace those of the
        // second.
        judged.verdict = result.verdict;
        judged.verdictText = result.verdictText;
        judged.passwordFileRefused = true;
        result = judged;
    }
    // The caller prints its report to standard output, so the capture must have ended by then.
    CaptureStdout(nullptr);
    return result;
}
