#pragma once
// The macro commands that act on the rest of the program, through the
// program's MacroCommandHost: the online words, pages and directories, the
// printer, data files, dialogs, messages and the shell.
#include "macro/macro_command_host.h"
#include "macro/macro_data_file.h"
#include "macro/macro_run_state.h"

namespace zz {

class HostMacroCommands : public MacroCommands {
public:
    explicit HostMacroCommands(MacroCommandHost& host) : host_(host), dataFile_(host) {}

    void resetForRun() override;
    int run(MacroCommandCall& call) override;
    int dataFileCount(int16_t& count) override { return dataFile_.count(count); }

    bool printerOpen() const { return printerOpen_; }
    const MacroDataFile& dataFile() const { return dataFile_; }

private:
    int online(MacroCommandCall& call, int word);
    int onOff(MacroCommandCall& call, MacroDisplaySwitch which);
    int send(MacroCommandCall& call);
    int readRow(MacroCommandCall& call);
    int wait(MacroCommandCall& call);
    int searchPage(MacroCommandCall& call);
    int page(MacroCommandCall& call);
    int directory(MacroCommandCall& call);
    int printer(MacroCommandCall& call);
    int dialog(MacroCommandCall& call);
    int message(MacroCommandCall& call);
    int shell(MacroCommandCall& call);
    int shortDial(MacroCommandCall& call);
    int editor(MacroCommandCall& call);
    int option(MacroCommandCall& call);

    MacroCommandHost& host_;
    MacroDataFile dataFile_;
    bool printerOpen_ = false;
    std::string fileBytes_;  // dialog definition files, room reused
};

}  // namespace zz
