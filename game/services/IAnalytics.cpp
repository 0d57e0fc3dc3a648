/*
 * Maps a progression status to the word that queued events and trace records carry; a value
 * outside the enum gives "?".
 */
#include "game/services/IAnalytics.h"

namespace game {

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Started: return "started";
        case ProgressionStatus::Failed: return "failed";
        case ProgressionStatus::Completed: return "completed";
    }
    return "?";
}

}  // namespace game
