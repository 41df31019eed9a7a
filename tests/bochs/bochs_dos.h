// The real QUORIN.COM and FWSIM.COM on Bochs: a boot floppy with the stand-in DOS, its directory and
// the machine's files, one boot, and what the stand-in said and handed back.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "bochs_run.h"

struct BochsDosJob {
    std::string profile;  // MACHINE.TXT's text; its flash_file must be FLASH.BIN
    std::string keys;     // the key script's tokens for KEYS.TXT, or "" for none
    std::string tail;     // QUORIN.COM's command tail
    std::string flash;    // FLASH.BIN as the run begins: 256 KB, the running header in its first 128 KB
    std::vector<std::pair<std::string, std::string>> files;  // more files beside the programs: the image
    BochsCpu cpu = BochsCpu::Amd;
};

struct BochsDosRun {
    BochsResult result;
    std::vector<std::string> lines;            // the stand-in's lines, before the files
    std::map<std::string, std::string> files;  // every file on the floppy and each a program made, as left

    // The file as the run left it, or "" when there is none.
    std::string File(const std::string& name) const;
    // The rest of the first line that starts with `prefix`, or "(missing)".
    std::string LineAfter(const std::string& prefix) const;
    // The stand-in's lines and the tail of Bochs's log, for a failure message.
    std::string Diagnosis() const;
};

BochsDosRun RunOnBochs(const BochsDosJob& job);
