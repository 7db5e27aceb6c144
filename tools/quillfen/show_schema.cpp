/*
 * Builds a JSON Schema as a tree of JSON values and returns it as indented text. Small helpers
 * make fragments, classNode joins them into one strict object for a class, and showJsonSchema
 * files these under definitions. Fragments refer to each other by name through $ref, which lets
 * nodes hold nodes without endless nesting. The ordered JSON type keeps keys in insertion order,
 * so the order of assignments here is the order of the output.
 */
#include "show_schema.h"

#include <nlohmann/json.hpp>

#include "core/operator_schema.h"
#include "core/stream_format.h"
#include "show_vocabulary.h"

namespace qf::cli {

namespace {

using Json = nlohmann::ordered_json;

// The name is not checked here, so it must match a key that showJsonSchema puts into definitions.
// Draft-07 ignores keywords beside $ref, so a description or default belongs on a wrapping object
// such as anyOf.
Json definitionRef(const std::string& definition) {
    return {{"$ref", "#/definitions/" + definition}};
}

Json anyOf(const std::vector<Json>& choices) {
    Json object;
    object["anyOf"] = choices;
    return object;
}

template <size_t N>
Json enumOf(const std::array<std::string_view, N>& names) {
    Json values = Json::array();
    for (std::string_view name : names) values.push_back(std::string(name));
    return {{"enum", values}};
}

// Refuses keys outside properties, so a misspelled key is flagged. That check sees just this
// object's own properties, so everything allowed must be passed in here. With no required names
// the keyword is left out, and a caller may set or extend it afterwards.
Json strictObject(Json properties, std::initializer_list<const char*> required = {}) {
    Json object = {
        {"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
    if (required.size() > 0) object["required"] = Json::array();
    for (const char* name : required) object["required"].push_back(name);
    return object;
}

// A constant number of the field: an integer for the integer kinds and raw sizes, within the
// field's limits. Named values are offered as examples, not required: a field that a show
// leaves unused (a blend factor with blending off) keeps whatever the stream held.
Json fieldNumber(const FieldSchema& field) {
    const bool integers = field.kind == FieldKind::Int32 || isIntegerKind(field.param) ||
                          field.param == ParamKind::Color;
    Json number = {{"type", integers ? "integer" : "number"}};
    // Each limit is tested on its own against kUnlimited, so a field bounded on one side gets one
    // keyword.
    if (field.doc.min != -kUnlimited) number["minimum"] = field.doc.min;
    if (field.doc.max != kUnlimited) number["maximum"] = field.doc.max;
    if (!field.doc.values.empty()) {
        number["examples"] = Json::array();
        for (const NamedValue& v : field.doc.values) number["examples"].push_back(v.value);
    }
    return number;
}

// A parameter's value as a source may give it, by kind.
Json parameterValue(const FieldSchema& field) {
    const ParamKind kind = field.param;
    const int components = componentCount(kind);
    const Json number = fieldNumber(field);
    std::vector<Json> choices = {definitionRef("link"), definitionRef("unknownMode")};
    if (kind == ParamKind::Color) {
        // Patterns are unanchored in JSON Schema, so ^ and $ are what hold this to eight digits:
        // #ff8000ff passes, #ff8000 does not.
        choices.push_back({{"type", "string"}, {"pattern", "^#[0-9a-fA-F]{8}$"}});
    }
    // With three components, say, the value is an array of exactly three items, each a number or a
    // curve on its own, and a bare number is refused.
    if (components == 1) {
        choices.push_back(number);
        choices.push_back(definitionRef("curve"));
    } else {
        // One constant or one curve per component.
        choices.push_back({{"type", "array"},
                           {"items", anyOf({number, definitionRef("curve")})},
                           {"minItems", components},
                           {"maxItems", components}});
    }
    return {{"anyOf", choices}};
}

// A kind without a case yields null, which classNode turns into an object with no type constraint
// when it adds the description, so a new kind needs its own case here.
Json fieldValue(const FieldSchema& field) {
    switch (field.kind) {
        case FieldKind::Parameter:
            return parameterValue(field);
        case FieldKind::Int32:
            return fieldNumber(field);
        case FieldKind::String:
            // Text as it stands, or bytes as pairs of hex digits: c3a9 passes, c3a fails, and an
            // empty hex string passes.
            return anyOf(
                {{{"type", "string"}},
                 strictObject({{"hex", {{"type", "string"}, {"pattern", "^([0-9a-fA-F]{2})*$"}}}},
                              {"hex"})});
        case FieldKind::PixelBlock:
            return strictObject({{"png", {{"type", "string"}}}}, {"png"});
    }
    return {};
}

// What an editor shows beside a field: its meaning, then its unit, range and default.
std::string fieldDescription(const ClassSchema& schema, const FieldSchema& field) {
    // Empty facts drop out with their separator: unit "s", range "0 to 1" and default 1 give "(s;
    // 0 to 1; default 1)", while a field with neither unit nor range gives "(default 1)".
    std::string facts;
    for (const std::string& fact : {std::string(field.doc.unit), rangeText(field)})
        if (!fact.empty()) facts += fact + "; ";
    return std::string(field.doc.meaning) + " (" + facts + "default " +
           fieldDefault(schema, field) + ")";
}

// What a source that leaves the field out gets: the reference's text of it, which is JSON too;
// null for raw sizes and pixels, which have none.
Json defaultValue(const ClassSchema& schema, const FieldSchema& field) {
    // classNode reads null as no default. For the other two kinds the text from fieldDefault must
    // be valid JSON, or parse throws and no schema is made.
    if (field.kind != FieldKind::Parameter && field.kind != FieldKind::String) return nullptr;
    return Json::parse(fieldDefault(schema, field));
}

// The raw sizes a class needs: all of them, or, beside a pixel block, them or the pixels.
void requireRawSizes(const ClassSchema& schema, Json& node) {
    Json sizes = Json::array();
    const char* pixels = nullptr;
    for (const FieldSchema& field : schema.fields) {
        if (field.kind == FieldKind::Int32) sizes.push_back(field.name);
        if (field.kind == FieldKind::PixelBlock) pixels = field.name;
    }
    if (sizes.empty()) return;
    if (!pixels) {
        // Appended one by one to keep the class key that strictObject already listed as required.
        for (const Json& size : sizes) node["required"].push_back(size);
        return;
    }
    // With sizes a and b and pixels p, a node passes with p, with both a and b, or with all three;
    // a alone fails.
    node["anyOf"] = {{{"required", {pixels}}}, {{"required", sizes}}};
}

Json classNode(const ClassSchema& schema) {
    Json properties = {
        {std::string(authoring::kClassKey), {{"const", schema.name}}},
        {std::string(authoring::kNameKey), definitionRef("name")},
        {std::string(authoring::kChildrenKey), definitionRef("nodes")},
        {std::string(authoring::kChildrenFollowKey), {{"type", "integer"}, {"minimum", 0}}},
        {std::string(authoring::kChildCountKey), {{"type", "integer"}}},
    };
    for (const FieldSchema& field : schema.fields) {
        Json value = fieldValue(field);
        value["description"] = fieldDescription(schema, field);
        if (Json fallback = defaultValue(schema, field); !fallback.is_null())
            value["default"] = fallback;
        properties[field.name] = std::move(value);
    }
    // The literal must equal authoring::kClassKey, or the schema would demand a key that it also
    // refuses. The fields must be in properties by now, since it is moved away.
    Json node = strictObject(std::move(properties), {"class"});
    requireRawSizes(schema, node);
    node["description"] = std::string(familyName(schema.family)) + " class " + schema.name + ": " +
                          schema.doc.summary;
    return node;
}

}  // namespace

std::string showJsonSchema() {
    Json definitions;
    // Numbers are allowed too, since YAML reads an unquoted 12 as one.
    definitions["name"] = {{"type", {"string", "number"}}};
    definitions["link"] =
        strictObject({{"link", anyOf({definitionRef("name"), {{"type", "null"}}})}}, {"link"});
    definitions["unknownMode"] = strictObject(
        {{"mode", {{"type", "integer"}, {"minimum", kLinked + 1}, {"maximum", 255}}}}, {"mode"});
    const Json interpolation = enumOf(authoring::kInterpolationNames);
    // The short form holds exactly two numbers, such as [0.5, 2]; tension, continuity, bias and
    // interpolation need the object form.
    definitions["curveKey"] = anyOf(
        {{{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 2}, {"maxItems", 2}},
         strictObject({{"time", {{"type", "number"}}},
                       {"value", {{"type", "number"}}},
                       {"tension", {{"type", "number"}}},
                       {"continuity", {{"type", "number"}}},
                       {"bias", {{"type", "number"}}},
                       {"in", interpolation},
                       {"out", interpolation},
                       {"type", interpolation}},
                      {"time", "value"})});
    definitions["curve"] =
        strictObject({{"keys", {{"type", "array"}, {"items", definitionRef("curveKey")}}},
                      {"before", enumOf(authoring::kMapperNames)},
                      {"after", enumOf(authoring::kMapperNames)}},
                     {"keys"});

    Json classNames = Json::array();
    Json byClass = Json::array();
    // One pass fills three things that must agree: the allowed names, a definition for each class
    // and the rule that selects it.
    for (const ClassSchema& schema : allClasses()) {
        classNames.push_back(schema.name);
        definitions[std::string("class.") + schema.name] = classNode(schema);
        Json when;
        // For a node of another class the condition fails and the rule asks nothing, so a node is
        // held to its own class's definition. A missing class would satisfy the condition, but
        // node's required list refuses that anyway.
        when["properties"]["class"]["const"] = schema.name;
        Json rule;
        rule["if"] = when;
        rule["then"] = definitionRef(std::string("class.") + schema.name);
        byClass.push_back(rule);
    }
    // There is no additionalProperties here: it would refuse every key but class. The strict part
    // is the class definition chosen through allOf.
    definitions["node"] = {{"type", "object"},
                           {"required", {"class"}},
                           {"properties", {{"class", {{"enum", classNames}}}}},
                           {"allOf", byClass}};
    definitions["nodes"] = {{"type", "array"}, {"items", definitionRef("node")}};
    definitions["crossLinks"] = {
        {"type", "array"},
        {"items", strictObject({{"consumer", definitionRef("name")},
                                {"producer", definitionRef("name")},
                                {"position", {{"type", "integer"}, {"minimum", 0}}}},
                               {"consumer", "producer", "position"})}};

    Json bindings = Json::object();
    for (const BindingRole& role : kBindingRoles)
        bindings[std::string(role.name)] = definitionRef("name");
    for (const BindingRole& role : kScreenBindingRoles)
        bindings[std::string(role.name)] = definitionRef("name");
    bindings["extra"] = {{"type", "array"}, {"items", {{"type", "integer"}}}};
    // Roles from kBindingRoles must be present; those from kScreenBindingRoles, and extra, may be
    // left out. The list is built at run time, so it is set after strictObject, which takes its
    // required names as a braced list.
    Json requiredRoles = Json::array();
    for (const BindingRole& role : kBindingRoles) requiredRoles.push_back(std::string(role.name));
    Json bindingsSchema = strictObject(bindings);
    bindingsSchema["required"] = requiredRoles;

    // inert may be left out or true; false is refused.
    const Json clip = strictObject({{"node", definitionRef("name")},
                                    {"start", {{"type", "number"}}},
                                    {"end", {{"type", "number"}}},
                                    {"offset", {{"type", "number"}}},
                                    {"scale", {{"type", "number"}}},
                                    {"inert", {{"const", true}}}},
                                   {"node", "start", "end"});
    const Json nodeCount = {{"type", "integer"}};
    Json schema = {
        {"$schema", "http://json-schema.org/draft-07/schema#"},
        {"title", "Quillfen show source"},
        {"description", "A show written in YAML, compiled by `quillfen compile` to a stream"},
        {"type", "object"},
        {"properties",
         {{"nodes", definitionRef("nodes")},
          {"nodeCount", nodeCount},
          {"crossLinks", definitionRef("crossLinks")},
          {"timeline", {{"type", "array"}, {"items", {{"type", "array"}, {"items", clip}}}}},
          {"length", {{"type", "number"}, {"exclusiveMinimum", 0}}},
          {"bindings", bindingsSchema},
          {"loading", strictObject({{"nodes", definitionRef("nodes")},
                                    {"nodeCount", nodeCount},
                                    {"crossLinks", definitionRef("crossLinks")}})}}},
        {"additionalProperties", false},
        {"definitions", definitions}};
    return schema.dump(2) + "\n";
}

}  // namespace qf::cli
