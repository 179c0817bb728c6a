/*
 * Pairs a name and a runtime type with a function that makes a new BaseType; build calls that
 * function on each call, so each call yields a separate object owned by the caller. The type's
 * implementation-defined name is copied once, at construction, and kept as text.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

namespace valdro::factory {

// One type entered in a DynamicFactory: its name and how to make it.
template <typename BaseType> class RegisteredType {
public:
    using CreationFunction = std::function<std::unique_ptr<BaseType>()>;

    RegisteredType(const std::string& name, const std::type_info& type, CreationFunction creationFunction)
        : name_(name)
        , type_(type)
        , typeName_(type.name())
        , creationFunction(std::move(creationFunction))
    {
    }

    std::unique_ptr<BaseType> build() const { return creationFunction(); }

    const std::string& name() const { return name_; }
    const std::string& typeName() const { return typeName_; }
    const std::type_info& type() const { return type_; }

private:
    std::string name_;
    const std::type_info& type_;
    std::string typeName_;
    CreationFunction creationFunction;
};

} // namespace valdro::factory
