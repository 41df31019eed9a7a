// Builds drive C: from an UpdateMachine the way the host scenario builds its scratch folder.
#include "notebook_in_dosbox.h"

#include <sstream>

#include "tests/support/notebook.h"

namespace {

// Turns an UpdateMachine into a DosboxJob, runs it, and turns the drive left behind into a
// DosUpdateResult. The files put on the drive, the commands run before the program and the files
// read afterwards are tied together only by their names, so a name changed in one place must
// change in the others. Text and Bytes convert between byte vectors and the strings that job and
// result hold.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string FileOn(const DosboxResult& result, const std::string& name)
{
    // A missing file and an empty one both come back as "", so callers cannot tell them apart.
    const auto found = result.drive.find(name);
    return found == result.drive.end() ? std::string() : found->second;
}

}  // namespace

DosUpdateResult RunUpdateInDosbox(const UpdateMachine& machine, const std::string& keys, const std::string& arguments)
{
    DosboxJob job;
    job.program = QUORIN_COM_PATH;
    job.arguments = arguments;
    std::string profile;
    for (const std::string& line : ScenarioProfile(machine)) profile += line + "\r\n";
    job.files = {{"FWSIM.COM", Text(ReadFile(QUORIN_FWSIM_COM_PATH))},
                 {"MACHINE.TXT", profile},
                 {"FLASH.BIN", Text(BuildImage(machine.running))}};
    if (machine.image) job.files.push_back({machine.imageName, Text(BuildImage(*machine.image))});
    for (const auto& [name, bytes] : machine.files) job.files.push_back({name, Text(bytes)});
    std::string simulator = "FWSIM.COM MACHINE.TXT";
    // Without keys there is neither a KEYS.TXT nor a third word on the simulator's command line;
    // the two must appear together.
    if (!keys.empty()) {
        job.files.push_back({"KEYS.TXT", keys + "\r\n"});
        simulator += " KEYS.TXT";
    }
    job.before = {simulator + " > FWSIM.TXT"};
    if (!machine.recordFile.empty()) job.before.push_back("SET QUORINLOG=" + machine.recordFile);
    job.watchFile = "FWSIM.LOG";
    job.stopTexts = {"power cycle", "power off", "power lost", "fault: "};

    DosUpdateResult result;
    result.dosbox = RunInDosbox(job);
    result.simulatorOutput = FileOn(result.dosbox, "FWSIM.TXT");
    result.log = TextFileLines(FileOn(result.dosbox, "FWSIM.LOG"));
    result.flashAfter = Bytes(FileOn(result.dosbox, "FLASH.BIN"));
    const std::string screens = FileOn(result.dosbox, "SCREENS.TXT");
    if (!screens.empty()) result.screens = ParseScreenDumps(screens);
    if (!machine.recordFile.empty()) result.record = FileOn(result.dosbox, machine.recordFile);
    return result;
}

std::vector<std::string> FirmwareLog(const QuorinRun& run)
{
    return LogLines(run, {"int15 ", "flash ", "int16 ", "power ", "int1A "});
}

std::vector<std::string> ArgumentWords(const std::string& tail)
{
    std::istringstream in(tail);
    std::vector<std::string> words;
    // Extraction skips runs of blanks and tabs, so no word is empty and an empty tail gives an
    // empty vector.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}
