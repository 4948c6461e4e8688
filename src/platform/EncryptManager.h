// EncryptManager.h: the optional encoding of stored preference texts (standard Base64 of UTF-8).
// Thread rule: pure functions; any thread.
#pragma once

#include <optional>
#include <string>

#include "platform/SingletonObject.h"
#include "platform/enum.h"

namespace Quillmoth {

class EncryptManager : public SingletonObject<EncryptManager> {
public:
    QM_NESTED_ENUM(kTYPE, None = 0, Base64 = 1, MD5 = 2)

    // Standard Base64 (with padding) of the text's bytes.
    std::string EncryptBase64(const std::string& text) const;
    // The text of the decoded bytes; none when the input is not valid Base64.
    std::optional<std::string> DecryptBase64(const std::string& text) const;
};

}  // namespace Quillmoth
