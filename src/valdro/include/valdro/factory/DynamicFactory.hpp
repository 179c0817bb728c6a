#pragma once

#include "RegisteredType.hpp"
#include "UnregisteredNameException.hpp"

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace valdro::factory {

// The process-wide catalogue of named types. The instance is a function-local
// static of default visibility and vague linkage, so the application and every
// plug-in library bind to the same object. Registration must be finished
// before the first listing: afterwards it is read from several threads unlocked.
template <typename BaseType> class DynamicFactory {
public:
    DynamicFactory(const DynamicFactory&) = delete;
    DynamicFactory& operator=(const DynamicFactory&) = delete;

    static DynamicFactory& instance()
    {
        static DynamicFactory factoryInstance;
        return factoryInstance;
    }

    const std::vector<std::shared_ptr<RegisteredType<BaseType>>>& allRegisteredTypes() const { return registeredTypes; }

    std::unique_ptr<BaseType> make(const std::string& name) const
    {
        const auto found = registeredTypesByName.find(name);
        if (found == registeredTypesByName.end()) {
            throw UnregisteredNameException(name);
        }
        return found->second->build();
    }

    // Enters DerivedType under the given name. A name or a class that is
    // already registered keeps its first registration and the call returns
    // false, so a plug-in loaded twice cannot replace a type in use.
    template <typename DerivedType> bool registerType(const std::string& name)
    {
        static_assert(std::is_base_of_v<BaseType, DerivedType>);
        const std::type_index typeIndex(typeid(DerivedType));
        if (registeredTypesByName.contains(name) || registeredTypesByType.contains(typeIndex)) {
            return false;
        }
        auto record = std::make_shared<RegisteredType<BaseType>>(
            name, typeid(DerivedType), [] { return std::unique_ptr<BaseType>(std::make_unique<DerivedType>()); });
        registeredTypes.push_back(record);
        registeredTypesByType.emplace(typeIndex, record);
        registeredTypesByName.emplace(name, std::move(record));
        return true;
    }

private:
    DynamicFactory() = default;

    std::vector<std::shared_ptr<RegisteredType<BaseType>>> registeredTypes;
    std::map<std::type_index, std::shared_ptr<RegisteredType<BaseType>>> registeredTypesByType;
    std::map<std::string, std::shared_ptr<RegisteredType<BaseType>>> registeredTypesByName;
};

} // namespace valdro::factory
