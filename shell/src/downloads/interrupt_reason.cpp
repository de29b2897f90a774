#include "downloads/interrupt_reason.h"

namespace oru::downloads {

Failure failure_of_interrupt_reason(int reason) {
  switch (reason) {
    case 2: return Failure::AccessDenied;    // FILE_ACCESS_DENIED
    case 3: return Failure::NoSpace;         // FILE_NO_SPACE
    case 5: return Failure::NameTooLong;     // FILE_NAME_TOO_LONG
    case 6: return Failure::TooLarge;        // FILE_TOO_LARGE
    case 7:                                  // FILE_VIRUS_INFECTED
    case 11:                                 // FILE_BLOCKED
    case 12: return Failure::Blocked;        // FILE_SECURITY_CHECK_FAILED
    case 13:                                 // FILE_TOO_SHORT
    case 22:                                 // NETWORK_DISCONNECTED
    case 38: return Failure::Disconnected;   // SERVER_CONTENT_LENGTH_MISMATCH
    case 21: return Failure::NetworkTimeout; // NETWORK_TIMEOUT
    case 20:                                 // NETWORK_FAILED
    case 23:                                 // NETWORK_SERVER_DOWN
    case 24:                                 // NETWORK_INVALID_REQUEST
    case 35:                                 // SERVER_CERT_PROBLEM
    case 37: return Failure::NetworkFailed;  // SERVER_UNREACHABLE
    case 30: return Failure::ServerFailed;   // SERVER_FAILED
    case 34:                                 // SERVER_UNAUTHORIZED
    case 36: return Failure::ServerRefused;  // SERVER_FORBIDDEN
    case 33: return Failure::NotOnServer;    // SERVER_BAD_CONTENT (as for a 404)
    case 40: return Failure::Cancelled;      // USER_CANCELED
    default: return Failure::FileFailed;     // FILE_FAILED, FILE_TRANSIENT_ERROR and the rest
  }
}

}  // namespace oru::downloads
