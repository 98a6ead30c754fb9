/*
 * Makes, stores, lists and checks head office API tokens. newApiToken draws 32 random bytes,
 * stores only their SHA-256 in ho.api_tokens and hands the bytes back once as hex. loadApiTokens
 * reads names, hashes and site lists back through ho.api_token_list(). matchApiToken hashes the
 * hex a caller presents and compares it with every loaded hash through sameBytes.
 */
#include "headoffice/ApiTokens.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QRandomGenerator>
#include <cctype>

namespace headoffice {

namespace {

// Returns the 32 raw digest bytes, not hex, so they compare directly with ApiToken::hash as
// loadApiTokens fills it.
std::string sha256(const QByteArray& bytes) {
    const QByteArray h = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return std::string(h.constData(), static_cast<std::size_t>(h.size()));
}

// Equal, in a time that depends only on the lengths.
bool sameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char d = 0;
    // Differences are ORed together instead of returning at the first one, so every byte is
    // visited whatever the contents.
    for (std::size_t i = 0; i < a.size(); ++i) d |= static_cast<unsigned char>(a[i] ^ b[i]);
    return d == 0;
}

// Builds a PostgreSQL text array literal, {"A","B"} for sites A and B and {} for none; a comma
// goes before every element once the string holds more than "{".
std::string arrayLiteral(const std::vector<std::string>& sites) {
    std::string a = "{";
    for (const std::string& s : sites) a += (a.size() > 1 ? "," : "") + ("\"" + s + "\"");
    return a + "}";
}

}  // namespace

bool validTokenName(const std::string& name) {
    if (name.empty() || name.size() > 40) return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.') return false;
    return true;
}

std::string newApiToken(PqConnection& db, const std::string& name, const SiteScope& sites) {
    QByteArray raw(32, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(raw.data()),
                                         reinterpret_cast<quint32*>(raw.data() + raw.size()));
    const std::string hash = sha256(raw);
    const QByteArray hashHex = QByteArray(hash.data(), static_cast<qsizetype>(hash.size())).toHex();
    try {
        // A present but empty site list is stored as an empty array, which covers no site; only
        // nullopt leaves sites NULL, meaning every site.
        if (sites)
            db.query("INSERT INTO ho.api_tokens (name, hash, sites) VALUES ($1, decode($2, 'hex'), $3::text[])",
                     {name, hashHex.toStdString(), arrayLiteral(*sites)});
        else
            db.query("INSERT INTO ho.api_tokens (name, hash) VALUES ($1, decode($2, 'hex'))",
                     {name, hashHex.toStdString()});
    } catch (const PqError& e) {
        // SQLSTATE 23505 is a unique violation, here a name already in use; any other error passes
        // on unchanged.
        if (e.sqlState() == "23505") throw PqError("a token named " + name + " exists: revoke it first", e.sqlState());
        throw;
    }
    return raw.toHex().toStdString();
}

bool revokeApiToken(PqConnection& db, const std::string& name) {
    return db.query("DELETE FROM ho.api_tokens WHERE name = $1", {name}).affected() > 0;
}

std::vector<ApiToken> loadApiTokens(PqConnection& db) {
    PqResult r = db.query(
        "SELECT name, encode(hash, 'hex'), sites IS NULL, array_to_string(sites, ',') "
        "FROM ho.api_token_list()");
    std::vector<ApiToken> out;
    for (int i = 0; i < r.rows(); ++i) {
        ApiToken t;
        t.name = r.text(i, 0);
        const QByteArray hex(r.text(i, 1).data(), static_cast<qsizetype>(r.text(i, 1).size()));
        t.hash = QByteArray::fromHex(hex).toStdString();
        // Column 2 is "t" when sites is NULL, and t.sites then stays nullopt for every site.
        // Otherwise the comma-joined list is split and empty pieces are skipped, so an empty array
        // yields an empty list.
        if (r.text(i, 2) != "t") {
            t.sites.emplace();
            const QByteArray list(r.text(i, 3).data(), static_cast<qsizetype>(r.text(i, 3).size()));
            for (const QByteArray& s : list.split(','))
                if (!s.isEmpty()) t.sites->push_back(s.toStdString());
        }
        out.push_back(std::move(t));
    }
    return out;
}

const ApiToken* matchApiToken(const std::vector<ApiToken>& tokens, const std::string& presented) {
    // Anything but exactly 64 hex digits is refused before hashing, so fromHex only ever sees 32
    // bytes' worth of digits.
    if (presented.size() != 64) return nullptr;
    for (char c : presented)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return nullptr;
    const std::string hash = sha256(QByteArray::fromHex(QByteArray::fromStdString(presented)));
    // The loop does not stop at a hit; if two tokens carried the same hash, the later one would be
    // returned.
    const ApiToken* found = nullptr;
    for (const ApiToken& t : tokens)
        if (sameBytes(t.hash, hash)) found = &t;  // every hash looked at, found or not
    return found;
}

}  // namespace headoffice
