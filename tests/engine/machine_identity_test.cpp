// The notebook's SMBIOS tables as the run record reads them: both entry points, a table above 1 MB,
// the fields cleaned and the placeholders left out, and every damaged table read to no harm.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/machine_identity.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"
#include "tests/support/update_scenario.h"

namespace {

const std::vector<std::string> Acme = {
    "smbios_manufacturer = Acme Computers, Inc.",
    "smbios_product = Notebook 14 G7",
    "smbios_serial = 5CD1234XYZ",
    "smbios_uuid = 4c4c4544-0042-3510-8047-b3c04f4e3332",
    "smbios_board_serial = PKBRD0042",
};

struct IdentityCase {
    const char* name;
    std::vector<std::string> profile;  // besides Acme's fields
    std::string manufacturer, product, serial, uuid, boardSerial;
};

void PrintTo(const IdentityCase& c, std::ostream* out) { *out << c.name; }

class SmbiosTables : public testing::TestWithParam<IdentityCase> {};

TEST_P(SmbiosTables, GiveTheFieldsTheyHoldAndNothingElse)
{
    const ProgramStateGuard guard;
    const IdentityCase& c = GetParam();
    std::vector<std::string> profile = Acme;
    profile.insert(profile.end(), c.profile.begin(), c.profile.end());
    InstallTestNotebook(profile);
    ReadMachineIdentity();
    EXPECT_EQ(MachineIdentity.manufacturer, c.manufacturer);
    EXPECT_EQ(MachineIdentity.product, c.product);
    EXPECT_EQ(MachineIdentity.serial, c.serial);
    EXPECT_EQ(MachineIdentity.uuid, c.uuid);
    EXPECT_EQ(MachineIdentity.boardSerial, c.boardSerial);
}

const char Uuid[] = "4C4C4544-0042-3510-8047-B3C04F4E3332";
const char Maker[] = "Acme Computers? Inc.";  // the comma a record cannot hold

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tables, SmbiosTables,
    testing::Values(
        IdentityCase{"Smbios2", {"smbios = 2"}, Maker, "Notebook 14 G7", "5CD1234XYZ", Uuid, "PKBRD0042"},
        IdentityCase{"Smbios3", {"smbios = 3"}, Maker, "Notebook 14 G7", "5CD1234XYZ", Uuid, "PKBRD0042"},
        IdentityCase{"TableAbove1Mb", {"smbios = 2", "smbios_table = 0x07F00000"}, Maker, "Notebook 14 G7",
                     "5CD1234XYZ", Uuid, "PKBRD0042"},
        IdentityCase{"EntryAtTheLastBoundary", {"smbios = 3", "smbios_entry = 0xFFFE0"}, Maker, "Notebook 14 G7",
                     "5CD1234XYZ", Uuid, "PKBRD0042"},
        IdentityCase{"NoTables", {}, "", "", "", "", ""},
        // What a firmware writes where nobody set a value.
        IdentityCase{"Placeholders",
                     {"smbios = 2", "smbios_serial = To Be Filled By O.E.M.", "smbios_board_serial = Default string",
                      "smbios_uuid = 00000000-0000-0000-0000-000000000000"},
                     Maker, "Notebook 14 G7", "", "", ""},
        IdentityCase{"UuidAllOnes", {"smbios = 3", "smbios_uuid = FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF"}, Maker,
                     "Notebook 14 G7", "5CD1234XYZ", "", "PKBRD0042"},
        IdentityCase{"FieldsNotGiven", {"smbios = 2", "smbios_product =", "smbios_board_serial ="}, Maker, "",
                     "5CD1234XYZ", Uuid, ""},
        // Damaged tables: what can be read safely is kept, the rest is "-".
        IdentityCase{"BadChecksum", {"smbios = 2", "smbios_damage = checksum"}, "", "", "", "", ""},
        IdentityCase{"BadChecksum3", {"smbios = 3", "smbios_damage = checksum"}, "", "", "", "", ""},
        IdentityCase{"OutsideMemory", {"smbios = 2", "smbios_damage = outside"}, "", "", "", "", ""},
        IdentityCase{"StructurePastTheTable", {"smbios = 2", "smbios_damage = long"}, "", "", "", "", ""},
        IdentityCase{"StringIndexPastTheStrings", {"smbios = 2", "smbios_damage = string"}, Maker, "Notebook 14 G7",
                     "", Uuid, "PKBRD0042"},
        IdentityCase{"NoDoubleZero", {"smbios = 2", "smbios_damage = no_end"}, "", "", "", "", ""},
        IdentityCase{"StructureThatWouldLoop", {"smbios = 2", "smbios_damage = stuck"}, Maker, "Notebook 14 G7",
                     "5CD1234XYZ", Uuid, ""},
        IdentityCase{"TableAbove4Gb", {"smbios = 3", "smbios_damage = above_4gb"}, "", "", "", "", ""}),
    testing::PrintToStringParamName());
// clang-format on

// Without QUORINLOG not one byte of the tables is read: a run moves as many bytes through its
// physical access calls on a notebook with tables as on one without; with it, the record names the
// machine.
TEST(SmbiosTables, AreReadOnlyForARunRecord)
{
    auto run = [](bool tables, bool record) {
        UpdateMachine machine;
        if (tables) machine.profile = {"smbios = 2", "smbios_table = 0x07F00000", "smbios_serial = 5CD1234XYZ"};
        machine.image.reset();
        if (record) machine.recordFile = "RUN.LOG";
        return RunUpdate(machine, {"/X"});
    };
    const UpdateResult plain = run(false, false), withTables = run(true, false), recorded = run(true, true);
    EXPECT_EQ(withTables.run.after.physicalBytes, plain.run.after.physicalBytes);
    EXPECT_GT(recorded.run.after.physicalBytes, withTables.run.after.physicalBytes);
    EXPECT_NE(recorded.record.find(",block,-,-,5CD1234XYZ,-,-,/X,"), std::string::npos) << recorded.record;
}

}  // namespace
