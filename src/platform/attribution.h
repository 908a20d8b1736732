// The attribution service: it is given the developer key and the app id,
// asked for the conversion data of this install, and answers later by a
// message by name to a scene object (the success or failure method named in
// the request, with the data as a JSON text).
//
// The desktop implementation delivers nothing unless conversion data is
// configured: setConversionData(), or the file "attribution_conversion.json"
// in the data directory. Configured data arrives at the end of the frame in
// which it was asked for. Each call writes a "### ATTRIBUTION: " log line; the
// developer key and the customer user id never appear in it.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace ph {

// A request the service refused.
struct ServiceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Attribution {
public:
    // The scene object the service sends its results to.
    static constexpr const char* kCallbackObjectName = "AttributionCallbacks";
    static constexpr const char* kConversionFile = "attribution_conversion.json";

    virtual ~Attribution() = default;
    virtual void setDeveloperKey(const std::string& key) = 0;
    virtual void init(const std::string& appId) = 0;
    virtual void setAppId(const std::string& appId) = 0;
    // May throw ServiceError.
    virtual void loadConversionData(const std::string& callbackObject, const std::string& successMethod,
                                    const std::string& failureMethod) = 0;
    virtual void setCustomerUserId(const std::string& id) = 0;  // may throw ServiceError

    static Attribution& get();
    static void install(std::unique_ptr<Attribution> attribution);
};

class DesktopAttribution : public Attribution {
public:
    void setDeveloperKey(const std::string& key) override;
    void init(const std::string& appId) override;
    void setAppId(const std::string& appId) override;
    void loadConversionData(const std::string& callbackObject, const std::string& successMethod,
                            const std::string& failureMethod) override;
    void setCustomerUserId(const std::string& id) override;

    // Conversion data to deliver (wins over the file); nullopt: read the file.
    void setConversionData(std::optional<std::string> json) { conversionData_ = std::move(json); }
    bool hasDeveloperKey() const { return !developerKey_.empty(); }
    const std::string& appId() const { return appId_; }
    const std::string& customerUserId() const { return customerUserId_; }

private:
    std::string developerKey_;
    std::string appId_;
    std::string customerUserId_;
    std::optional<std::string> conversionData_;
};

}  // namespace ph
