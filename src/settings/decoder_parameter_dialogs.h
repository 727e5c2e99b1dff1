#pragma once
// The small dialogs of the "Decoder" dialog that ask for an access's
// parameters, chosen by the dialog kind of its list entry: COM port (1), COM
// port and speed (2), port address (3), interrupt (4), network address and
// user identification (6), ISDN access number (7). Each opens with the
// current settings and stores them only when confirmed.
#include <string_view>

#include "common/message_sink.h"
#include "config/config.h"
#include "ui/dialog_engine.h"

namespace zz {

enum DecoderDialogKind : int {
    DecoderDialogCom = 1,
    DecoderDialogComSpeed = 2,
    DecoderDialogPort = 3,
    DecoderDialogIrq = 4,
    DecoderDialogNetwork = 6,
    DecoderDialogIsdn = 7,
};

// The ISDN access number shown when none is set.
constexpr std::string_view DefaultIsdnNumber = "19306";

// Runs the parameter dialog of `kind`: true when it was confirmed (the
// settings are stored) or the kind has no dialog; false for Abbruch or when
// the dialog cannot be opened (message 12 shown).
bool runDecoderParameterDialog(DialogEngine& dialogs, MessageSink& messages, Settings& settings, int kind);

// A service address as the network access takes it: "host" or "host:port",
// an IPv6 address in brackets; port 1-65535.
bool validServiceAddress(std::string_view text);

}  // namespace zz
