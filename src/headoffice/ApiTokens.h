#pragma once
// The head office API's tokens: 32 random bytes given to the caller once, as hex; the
// database keeps only their SHA-256 hash, with the token's name and the sites it covers
// (all when none are named). A token presented is hashed and compared with every hash in
// constant time.
#include <optional>
#include <string>
#include <vector>

#include "headoffice/HqApi.h"
#include "headoffice/Pq.h"

namespace headoffice {

struct ApiToken {
    std::string name;
    std::string hash;  // 32 bytes
    SiteScope sites;
};

// Makes a token named `name` for `sites` (nullopt: every site) and returns it as 64 hex
// digits. PqError when a token of that name exists.
std::string newApiToken(PqConnection& db, const std::string& name, const SiteScope& sites);
// Removes the token of that name; false when there is none.
bool revokeApiToken(PqConnection& db, const std::string& name);
// The tokens as the database holds them (through the readers' function).
std::vector<ApiToken> loadApiTokens(PqConnection& db);
// The token `presented` (hex, as given to the caller) matches, or nullptr.
const ApiToken* matchApiToken(const std::vector<ApiToken>& tokens, const std::string& presented);

// A token's name: letters, digits, '-', '_' and '.', 1 to 40 of them.
bool validTokenName(const std::string& name);

}  // namespace headoffice
