#pragma once
// The settings dialogs of the subscriber's data, the country and the colours
// on a headless screen, over a temporary home directory mapped as drive D:,
// which is also the working directory. Configuration writes go to its
// ZOZIZOZU.INI; recorded macro lines and redraws are counted.
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../ui/dialog_harness.h"
#include "access/driver_registry.h"
#include "access/driver_slots.h"
#include "config/config.h"
#include "config/country_profile.h"
#include "config/user_data.h"
#include "messages/message_file.h"
#include "platform/dos_files.h"
#include "platform/host_file_system.h"
#include "recording_messages.h"
#include "settings/settings_dialogs.h"
#include "temp_directory.h"

namespace zz::testing {

struct UserSettingsHarness {
    explicit UserSettingsHarness(VideoAdapter adapter = VideoAdapter::VGA, std::string messagePath = runFile("ZOZIZOZU.STR"))
        : h(adapter), messageFile(files, std::move(messagePath)) {
        EXPECT_TRUE(dos.setDrive('D', home.path().string()));
        EXPECT_EQ(dos.changeDrive('D'), DosOk);
        const std::vector<uint8_t> lnd = readRunFile("ZOZIZOZU.LND");
        home.write("ZOZIZOZU.LND", std::string(lnd.begin(), lnd.end()));
        userData.resetToDefaults("D:\\");
        h.settings.USERNAME = "STANDARD";
        SettingsDialogParts parts{h.engine, h.settings, messages, messageFile, files, dos, "D:\\",
                                  [this](const std::string& name, bool) { return home.file(name).string(); },
                                  adapter == VideoAdapter::Hercules, {}, slots, drivers, {}, {}, userData, country,
                                  {}, {}, {}, {}, {}, {}, {}};
        parts.writeConfiguration = [this] {
            ++writes;
            return writeConfiguration(files, h.settings, home.file("ZOZIZOZU.INI").string(), messages);
        };
        parts.countryChanged = [this] { ++countryChanges; };
        parts.redrawMainScreen = [this] { ++redraws; };
        parts.recordOption = [this](std::string_view word, std::string_view argument) {
            recorded.emplace_back(std::string(word), std::string(argument));
        };
        dialogs = std::make_unique<SettingsDialogs>(std::move(parts));
    }

    // A user data file in the home directory with these fields and paths.
    void writeUser(const std::string& fileName, const UserData& user, const SearchPaths& paths) {
        UserDataStore store;
        store.user = user;
        store.paths = paths;
        home.write(fileName, store.encode());
    }

    DialogHarness h;
    TempDirectory home;
    HostFileSystem files;
    DosFileSystem dos;
    RecordingMessages messages;
    MessageFile messageFile;
    DriverSlots slots{files};
    DriverRegistry drivers;
    UserDataStore userData;
    CountryState country;
    int writes = 0;
    int redraws = 0;
    int countryChanges = 0;
    std::vector<std::pair<std::string, std::string>> recorded;
    std::unique_ptr<SettingsDialogs> dialogs;
};

}  // namespace zz::testing
