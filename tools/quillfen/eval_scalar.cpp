// quillfen eval for scalars (a value) and arrays (their elements).

#include <cstdio>

#include "array/array_operator.h"
#include "core/float_operator.h"
#include "eval_printers.h"

namespace qf::cli {

bool printScalar(Operator* op, EvalRequest& request) {
    FloatOperator* scalar = asScalar(op);
    if (!scalar) return false;
    // Nine significant digits in the text form are enough to recover the exact float: 0.1f prints
    // as 0.100000001. The JSON form goes through jsonNumber, so an infinite value becomes the
    // string "inf" or "-inf".
    const float value = scalar->getValue();
    request.result["value"] = jsonNumber(value);
    if (request.options.json)
        std::printf("%s\n", request.result.dump().c_str());
    else
        std::printf("%s: %.9g\n", request.label.c_str(), value);
    return true;
}

bool printArray(Operator* op, EvalRequest& request) {
    ArrayOperator* array = asArray(op);
    if (!array) return false;
    // Must come before getArray(), so that the elements read below are up to date.
    if (array->isDirty()) array->process();
    const FloatArray& values = array->getArray();
    // Created explicitly as an array because a default json value is null: with no elements the
    // output is [] and not null.
    nlohmann::json elements = nlohmann::json::array();
    for (int32_t i = 0; i < values.count(); ++i) elements.push_back(jsonNumber(values[i]));
    request.result["count"] = values.count();
    request.result["elements"] = elements;
    if (request.options.json) {
        std::printf("%s\n", request.result.dump().c_str());
    } else {
        std::printf("%s: %d elements\n", request.label.c_str(), values.count());
        for (int32_t i = 0; i < values.count(); ++i) std::printf("  [%d] %.9g\n", i, values[i]);
    }
    return true;
}

}  // namespace qf::cli
