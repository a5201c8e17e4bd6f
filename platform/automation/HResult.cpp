#include "platform/automation/HResult.h"

namespace platform::automation::hresult {

std::string Message(int32_t code) {
  switch (code) {
    case kPointer: return "Invalid pointer";
    case kNoInterface: return "No such interface supported";
    case kFail: return "Unspecified error";
    case kMemberNotFound: return "Member not found.";
    case kTypeMismatch: return "Type mismatch.";
    case kException: return "Exception occurred.";
    case kBadParamCount: return "Invalid number of parameters.";
    case kClassNotRegistered: return "Class not registered";
    case kInvalidClassString: return "Invalid class string";
    case kChangedMode: return "Cannot change thread mode after it is set.";
    case kDisconnected: return "The object invoked has disconnected from its clients.";
    case kRetryLater: return "The message filter indicated that the application is busy.";
    case kServerExecFailure: return "Server execution failed";
    case kNoConnection: return "Connection does not exist";
    case kCannotConnect: return "Cannot connect";
    default: return "";
  }
}

}  // namespace platform::automation::hresult
