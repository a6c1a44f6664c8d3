#pragma once

#include "records/json_fwd.h"

// Records declare their JSON form once: TORLU_DECLARE_RECORD_JSON(Type) beside the record in its
// header, and TORLU_RECORD_JSON(Type, field...) in the record's .cpp (records/json_form.h), so
// only that .cpp compiles the conversion. The form is an object with one key per field, named as
// the field and in declaration order; it comes as the pages' form (`OrderedJson`, declaration
// order) and as the value form (`Json`, byte-wise sorted keys).

// Use it in the namespace of `Type`, after its definition.
#define TORLU_DECLARE_RECORD_JSON(Type)                          \
    void to_json(::torlu::OrderedJson& out, const Type& record); \
    void to_json(::torlu::Json& out, const Type& record);
