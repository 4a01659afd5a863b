// Helpers of the dioctl tests: a registry of the test's own, and an arbiter
// that writes down what it is asked.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ole/Dispatch.h"
#include "ole/Registry.h"
#include "ole/Variant.h"
#include "portio/PortIO.h"
#include "testsupport/Environment.h"
#include "testsupport/TempFiles.h"

namespace dioctl_test {

// A folder of the test's own, holding the registry file.
class TempRegistry {
public:
    TempRegistry() : m_env(ole::kRegistryEnv, File()) {}
    std::filesystem::path Dir() const { return m_dir.path(); }
    std::string File() const { return m_dir.Path("reg/registry"); }

private:
    testsupport::TempDir m_dir{"dioctl"};
    testsupport::ScopedEnv m_env;
};

// An arbiter with SetOwner and FreeOwner. Each call is written down with
// what the hook returns (the data port writes seen so far, for instance).
class RecordingArbiter final : public ole::IDispatch {
public:
    struct Call {
        std::string name;
        std::vector<ole::VARIANT> args;  // as received, references included
        long long mark;
    };

    std::vector<Call> calls;
    std::function<long long()> mark = [] { return 0LL; };
    // Written into the caller's owner index on SetOwner when set.
    std::optional<ole::VARIANT> assignIndex;
    // SetOwner fails with this runtime error number when non-zero.
    int failSetOwner = 0;

    std::vector<std::string> Names() const {
        std::vector<std::string> n;
        for (const Call& c : calls) n.push_back(c.name);
        return n;
    }

    ole::HRESULT QueryInterface(const ole::IID& riid, void** ppv) override {
        if (riid == ole::IID_IUnknown || riid == ole::IID_IDispatch) {
            *ppv = static_cast<ole::IDispatch*>(this);
            AddRef();
            return ole::S_OK;
        }
        *ppv = nullptr;
        return ole::E_NOINTERFACE;
    }
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override {
        uint32_t left = --m_refs;
        if (left == 0) delete this;
        return left;
    }
    ole::HRESULT GetTypeInfoCount(unsigned* n) override {
        *n = 0;
        return ole::S_OK;
    }
    ole::HRESULT GetTypeInfo(unsigned, const ole::InterfaceInfo**) override {
        return ole::E_NOTIMPL;
    }
    ole::HRESULT GetIDsOfNames(const char* const* names, unsigned, ole::DISPID* ids) override {
        std::string n = names[0];
        if (n == "SetOwner")
            *ids = 1;
        else if (n == "FreeOwner")
            *ids = 2;
        else
            return ole::DISP_E_UNKNOWNNAME;
        return ole::S_OK;
    }
    ole::HRESULT Invoke(ole::DISPID id, uint16_t, ole::DISPPARAMS* params, ole::VARIANT*,
                        ole::EXCEPINFO* info, unsigned*) override {
        Call c{id == 1 ? "SetOwner" : "FreeOwner", {}, mark()};
        for (unsigned i = params->cArgs; i-- > 0;) c.args.push_back(params->rgvarg[i]);
        calls.push_back(c);
        if (id == 1 && failSetOwner) {
            ole::FillExcepInfo(ole::RuntimeError(failSetOwner, "arbiter busy", "arbiter"), *info);
            return ole::DISP_E_EXCEPTION;
        }
        if (id == 1 && assignIndex && params->cArgs == 2)
            ole::VariantStoreRef(params->rgvarg[1], *assignIndex);
        return ole::S_OK;
    }

private:
    ~RecordingArbiter() = default;
    uint32_t m_refs = 1;
};

}  // namespace dioctl_test
