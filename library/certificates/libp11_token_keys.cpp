// The tokens through libp11: one PKCS11_CTX per module, loaded once per process and kept, its slots
// kept between calls so that a token's login lasts as long as the process uses it.
//
// libp11 keeps its own view of the slots; what is present now is asked of the module itself
// (C_GetSlotList, C_GetTokenInfo through the module's function list) at every listing. When the
// tokens present changed, the module's slots are listed again into new slot objects: a token
// plugged in again starts from a fresh session, and the earlier objects stay allocated (never used
// for a new call) because a key of theirs may still be signing for another thread.
#include <dlfcn.h>
#include <libp11.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <p11-kit/pkcs11.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <tuple>

#include "certificates/store_error.h"
#include "certificates/token_keys.h"
#include "certificates/token_modules.h"

namespace kestrel::certificates {

namespace {

std::string trimmedField(const char* text) {
    std::string field = text ? text : "";
    while (!field.empty() && (field.back() == ' ' || field.back() == '\0')) {
        field.pop_back();
    }
    return field;
}

std::string trimmedField(const unsigned char* text, std::size_t size) {
    return trimmedField(std::string(reinterpret_cast<const char*>(text), size).c_str());
}

std::string hexOf(const unsigned char* bytes, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}

bool isAuthority(X509* certificate) {
    return (X509_get_extension_flags(certificate) & EXFLAG_CA) != 0;
}

// The CA certificates of the same token that issued certificate, nearest first; a loop stops it.
std::vector<X509Ptr> chainOnToken(X509* certificate, const PKCS11_CERT* certs, unsigned int count) {
    std::vector<X509Ptr> chain;
    X509* current = certificate;
    for (int depth = 0; depth < 8 && X509_check_issued(current, current) != X509_V_OK; ++depth) {
        X509* issuer = nullptr;
        for (unsigned int i = 0; i < count && !issuer; ++i) {
            if (certs[i].x509 && certs[i].x509 != current && isAuthority(certs[i].x509) &&
                X509_check_issued(certs[i].x509, current) == X509_V_OK) {
                issuer = certs[i].x509;
            }
        }
        if (!issuer) {
            break;
        }
        X509_up_ref(issuer);
        chain.emplace_back(issuer);
        current = issuer;
    }
    return chain;
}

bool sameId(const unsigned char* id, std::size_t size, const std::string& hex) {
    return hexOf(id, size) == hex;
}

// One module: libp11's context and slots, and the module's own function list for what libp11
// does not say (slot presence now, token flags now, mechanisms).
struct Module {
    std::string path;
    PKCS11_CTX* context = nullptr;
    PKCS11_SLOT* slots = nullptr;
    unsigned int slotCount = 0;
    CK_FUNCTION_LIST* functions = nullptr;
    std::string failure;                   // why the module cannot be used; empty when it can
    std::set<std::string> presentSerials;  // the tokens seen at the last listing
    bool listed = false;                   // slots holds libp11's listing for presentSerials
    std::vector<std::pair<PKCS11_SLOT*, unsigned int>> retired;  // earlier listings, keys maybe in use

    ~Module() {
        if (context) {
            retired.emplace_back(slots, slotCount);
            for (auto [list, count] : retired) {
                if (list) {
                    PKCS11_release_all_slots(context, list, count);
                }
            }
            PKCS11_CTX_unload(context);
            PKCS11_CTX_free(context);
        }
    }
};

CK_FUNCTION_LIST* functionListOf(const std::string& path) {
    // Already opened by libp11: this only finds it again.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) {
        return nullptr;
    }
    auto getFunctionList = reinterpret_cast<CK_C_GetFunctionList>(::dlsym(handle, "C_GetFunctionList"));
    CK_FUNCTION_LIST* functions = nullptr;
    if (!getFunctionList || getFunctionList(&functions) != CKR_OK) {
        functions = nullptr;
    }
    ::dlclose(handle);  // libp11 keeps its own reference while the module is loaded
    return functions;
}

std::unique_ptr<Module> loadModule(const std::string& path) {
    auto module = std::make_unique<Module>();
    module->path = path;
    module->context = PKCS11_CTX_new();
    if (!module->context) {
        module->failure = "a biblioteca libp11 não iniciou";
        return module;
    }
    if (PKCS11_CTX_load(module->context, path.c_str()) != 0) {
        ERR_clear_error();
        PKCS11_CTX_free(module->context);
        module->context = nullptr;
        module->failure = "o módulo PKCS#11 não pôde ser carregado ou iniciado";
        return module;
    }
    module->functions = functionListOf(path);
    if (!module->functions) {
        module->failure = "o módulo PKCS#11 não dá a sua lista de funções";
    }
    return module;
}

// The serial numbers of the tokens present now, as the module says.
std::set<std::string> presentSerials(CK_FUNCTION_LIST* functions) {
    std::set<std::string> serials;
    CK_ULONG count = 0;
    if (functions->C_GetSlotList(CK_TRUE, nullptr, &count) != CKR_OK || count == 0) {
        return serials;
    }
    std::vector<CK_SLOT_ID> ids(count);
    if (functions->C_GetSlotList(CK_TRUE, ids.data(), &count) != CKR_OK) {
        return serials;
    }
    for (CK_ULONG i = 0; i < count; ++i) {
        CK_TOKEN_INFO info{};
        if (functions->C_GetTokenInfo(ids[i], &info) == CKR_OK) {
            serials.insert(trimmedField(info.serialNumber, sizeof info.serialNumber));
        }
    }
    return serials;
}

std::optional<CK_TOKEN_INFO> tokenInfoNow(Module& module, PKCS11_SLOT* slot) {
    CK_TOKEN_INFO info{};
    if (module.functions->C_GetTokenInfo(PKCS11_get_slotid_from_slot(slot), &info) != CKR_OK) {
        return std::nullopt;
    }
    return info;
}

bool hasMechanism(Module& module, PKCS11_SLOT* slot, CK_MECHANISM_TYPE wanted) {
    CK_SLOT_ID id = PKCS11_get_slotid_from_slot(slot);
    CK_ULONG count = 0;
    if (module.functions->C_GetMechanismList(id, nullptr, &count) != CKR_OK) {
        return false;
    }
    std::vector<CK_MECHANISM_TYPE> mechanisms(count);
    if (module.functions->C_GetMechanismList(id, mechanisms.data(), &count) != CKR_OK) {
        return false;
    }
    mechanisms.resize(count);
    return std::find(mechanisms.begin(), mechanisms.end(), wanted) != mechanisms.end();
}

class Libp11TokenKeys final : public TokenKeys {
public:
    std::vector<TokenCertificate> certificates() override {
        std::lock_guard lock(mutex_);
        forgetParentAfterFork();
        std::vector<TokenCertificate> found;
        for (const std::string& path : tokenModulePaths()) {
            Module& module = moduleFor(path);
            if (module.failure.empty()) {
                refreshSlots(module);
                listModule(module, found);
            }
        }
        return inRowOrder(std::move(found));
    }

    std::vector<UnusableModule> unusableModules() override {
        std::lock_guard lock(mutex_);
        forgetParentAfterFork();
        std::vector<UnusableModule> unusable;
        for (const std::string& path : tokenModulePaths()) {
            Module& module = moduleFor(path);
            if (!module.failure.empty()) {
                unusable.push_back({path, module.failure});
            }
        }
        return unusable;
    }

    std::vector<TokenIdentity> removedTokens() override {
        std::lock_guard lock(mutex_);
        forgetParentAfterFork();
        std::vector<TokenIdentity> removed;
        for (const auto& entry : removed_) {
            removed.push_back(entry.second);
        }
        return removed;
    }

    TokenLoginState loginState(const TokenIdentity& token) override {
        std::lock_guard lock(mutex_);
        forgetParentAfterFork();
        TokenLoginState state;
        auto [module, slot] = slotOf(token);
        if (!slot) {
            return state;
        }
        std::optional<CK_TOKEN_INFO> info = tokenInfoNow(*module, slot);
        if (!info || trimmedField(info->serialNumber, sizeof info->serialNumber) != token.tokenSerial) {
            return state;
        }
        state.present = true;
        int loggedIn = 0;
        state.loggedIn = (info->flags & CKF_LOGIN_REQUIRED) == 0 ||
                         (PKCS11_is_logged_in(slot, 0, &loggedIn) == 0 && loggedIn != 0);
        state.pinCountLow = (info->flags & CKF_USER_PIN_COUNT_LOW) != 0;
        state.pinFinalTry = (info->flags & CKF_USER_PIN_FINAL_TRY) != 0;
        state.pinLocked = (info->flags & CKF_USER_PIN_LOCKED) != 0;
        state.pinPad = (info->flags & CKF_PROTECTED_AUTHENTICATION_PATH) != 0;
        ERR_clear_error();
        return state;
    }

    LoginOutcome logIn(const TokenIdentity& token, const std::string& pin) override {
        std::lock_guard lock(mutex_);
        forgetParentAfterFork();
        auto [module, slot] = slotOf(token);
        if (!slot) {
            return LoginOutcome::TokenRemoved;
        }
        const bool pinPad = slot->token->secureLogin != 0;
        if (PKCS11_login(slot, 0, pinPad ? nullptr : pin.c_str()) == 0) {
            ERR_clear_error();
            return LoginOutcome::LoggedIn;
        }
        const unsigned long reason = ERR_GET_REASON(ERR_peek_last_error());
        ERR_clear_error();
        if (reason == CKR_PIN_INCORRECT || reason == CKR_PIN_INVALID || reason == CKR_PIN_LEN_RANGE) {
            return LoginOutcome::WrongPin;
        }
        if (reason == CKR_PIN_LOCKED) {
            return LoginOutcome::PinLocked;
        }
        std::optional<CK_TOKEN_INFO> info = tokenInfoNow(*module, slot);
        if (!info) {
            return LoginOutcome::TokenRemoved;
        }
        return (info->flags & CKF_USER_PIN_LOCKED) ? LoginOutcome::PinLocked : LoginOutcome::Failed;
    }

    TokenKey privateKey(const TokenIdentity& token) override {
        std::lock_guard lock(mutex_);
        forgetParentAfterFork();
        auto [module, slot] = slotOf(token);
        if (!slot || !tokenInfoNow(*module, slot)) {
            throw StoreError(tokenRemovedText(token));
        }
        PKCS11_KEY* keys = nullptr;
        unsigned int count = 0;
        if (PKCS11_enumerate_keys(slot->token, &keys, &count) != 0) {
            count = 0;
        }
        for (unsigned int i = 0; i < count; ++i) {
            if (sameId(keys[i].id, keys[i].id_len, token.keyId)) {
                EvpPkeyPtr key(PKCS11_get_private_key(&keys[i]));
                ERR_clear_error();
                if (!key) {
                    break;
                }
                // libp11 signs PSS as raw RSA (CKM_RSA_X_509) on the token, the encoding in OpenSSL.
                return TokenKey{std::move(key), hasMechanism(*module, slot, CKM_RSA_X_509)};
            }
        }
        ERR_clear_error();
        throw StoreError("O token " + tokenName(token) + " não tem a chave privada do certificado (ID " +
                         token.keyId + ").");
    }

private:
    // A child made by fork() shares the parent's module state only by copy: the parent's sessions
    // are never used here. The parent's objects are left as they are (releasing them would end
    // the parent's sessions through the module) and the child loads its modules afresh.
    void forgetParentAfterFork() {
        const pid_t now = ::getpid();
        if (now != owner_) {
            for (auto& entry : modules_) {
                (void)entry.second.release();  // the parent's: never touched again
            }
            modules_.clear();
            removed_.clear();
            owner_ = now;
        }
    }

    Module& moduleFor(const std::string& path) {
        std::unique_ptr<Module>& module = modules_[path];
        if (!module) {
            module = loadModule(path);
        }
        return *module;
    }

    // libp11's slots listed again when the tokens present changed (one plugged in or pulled out), all
    // of the module's released first; kept as they are otherwise, with their sessions and logins.
    // (libp11 0.4.12's PKCS11_update_slots crashes when given its own earlier list.)
    // A token that was listed and is gone is remembered as removed until it is back.
    void refreshSlots(Module& module) {
        std::set<std::string> serials = presentSerials(module.functions);
        if (module.listed && serials == module.presentSerials) {
            return;
        }
        for (unsigned int s = 0; s < module.slotCount; ++s) {
            const PKCS11_TOKEN* token = module.slots[s].token;
            std::string serial = token ? trimmedField(token->serialnr) : std::string();
            if (token && module.presentSerials.count(serial) && !serials.count(serial)) {
                removed_[serial] = TokenIdentity{module.path, trimmedField(token->label), serial, {}};
            }
        }
        for (const std::string& serial : serials) {
            removed_.erase(serial);
        }
        if (module.slots) {
            // Kept, not released: another thread's handshake may be signing with a key of these
            // slots right now. One small list per token plugged in or pulled out.
            module.retired.emplace_back(module.slots, module.slotCount);
            module.slots = nullptr;
            module.slotCount = 0;
        }
        // A listing that fails (a token vanished while its slot still says it holds one) is tried
        // again at the next call, so a passing fault hides no token for long.
        module.listed = PKCS11_enumerate_slots(module.context, &module.slots, &module.slotCount) == 0;
        if (!module.listed) {
            module.slots = nullptr;
            module.slotCount = 0;
        }
        ERR_clear_error();
        module.presentSerials = std::move(serials);
    }

    static void listModule(Module& module, std::vector<TokenCertificate>& found) {
        for (unsigned int s = 0; s < module.slotCount; ++s) {
            PKCS11_SLOT* slot = &module.slots[s];
            if (slot->token && slot->token->initialized &&
                module.presentSerials.count(trimmedField(slot->token->serialnr))) {
                listToken(module.path, slot->token, found);
            }
        }
        ERR_clear_error();
    }

    static void listToken(const std::string& modulePath, PKCS11_TOKEN* token,
                          std::vector<TokenCertificate>& found) {
        PKCS11_CERT* certs = nullptr;
        unsigned int certCount = 0;
        if (PKCS11_enumerate_certs(token, &certs, &certCount) != 0) {
            return;
        }
        PKCS11_KEY* keys = nullptr;
        unsigned int keyCount = 0;
        if (PKCS11_enumerate_keys(token, &keys, &keyCount) != 0) {
            keyCount = 0;
        }
        PKCS11_KEY* publicKeys = nullptr;
        unsigned int publicCount = 0;
        if (PKCS11_enumerate_public_keys(token, &publicKeys, &publicCount) != 0) {
            publicCount = 0;
        }
        for (unsigned int i = 0; i < certCount; ++i) {
            X509* x509 = certs[i].x509;
            if (!x509 || isAuthority(x509) || certs[i].id_len == 0) {
                continue;
            }
            const std::string keyId = hexOf(certs[i].id, certs[i].id_len);
            bool keyPresent = false;
            for (unsigned int k = 0; k < keyCount && !keyPresent; ++k) {
                keyPresent = sameId(keys[k].id, keys[k].id_len, keyId);
            }
            for (unsigned int k = 0; k < publicCount && !keyPresent && token->loginRequired; ++k) {
                keyPresent = sameId(publicKeys[k].id, publicKeys[k].id_len, keyId);
            }
            X509_up_ref(x509);
            found.push_back(TokenCertificate{
                {modulePath, trimmedField(token->label), trimmedField(token->serialnr), keyId},
                X509Ptr(x509),
                chainOnToken(x509, certs, certCount),
                keyPresent});
        }
    }

    // One row per token certificate: the same token seen through two modules keeps its first.
    static std::vector<TokenCertificate> inRowOrder(std::vector<TokenCertificate> found) {
        std::vector<TokenCertificate> rows;
        for (TokenCertificate& candidate : found) {
            bool seen = std::any_of(rows.begin(), rows.end(), [&](const TokenCertificate& row) {
                return row.identity.sameRowAs(candidate.identity);
            });
            if (!seen) {
                rows.push_back(std::move(candidate));
            }
        }
        std::stable_sort(rows.begin(), rows.end(), [](const TokenCertificate& a, const TokenCertificate& b) {
            return std::tie(a.identity.modulePath, a.identity.tokenSerial, a.identity.keyId) <
                   std::tie(b.identity.modulePath, b.identity.tokenSerial, b.identity.keyId);
        });
        return rows;
    }

    // The module and slot holding token now, from the last listing.
    std::pair<Module*, PKCS11_SLOT*> slotOf(const TokenIdentity& token) {
        auto found = modules_.find(token.modulePath);
        if (found == modules_.end() || !found->second || !found->second->failure.empty()) {
            return {nullptr, nullptr};
        }
        Module& module = *found->second;
        for (unsigned int s = 0; s < module.slotCount; ++s) {
            PKCS11_SLOT* slot = &module.slots[s];
            if (slot->token && trimmedField(slot->token->serialnr) == token.tokenSerial) {
                return {&module, slot};
            }
        }
        return {&module, nullptr};
    }

    std::mutex mutex_;
    std::map<std::string, TokenIdentity> removed_;  // by serial
    pid_t owner_ = ::getpid();
    std::map<std::string, std::unique_ptr<Module>> modules_;
};

}  // namespace

TokenKeys& processTokenKeys() {
    // Never destroyed: a module finalised while the process exits could still be signing for another
    // thread, and the modules' own exit handlers clean up after them.
    static auto* keys = new Libp11TokenKeys;
    return *keys;
}

}  // namespace kestrel::certificates
