#pragma once

// The labelled inputs that several protocol views share. Each shows its initial text (empty when
// absent) and reports its whole text at every edit; the object name is the form field it edits.

#include <optional>
#include <string>

#include "feature/server_forms/ui/form_text_field.h"

namespace FormFields {

FormTextField* address(const std::optional<std::string>& text, FormTextField::OnChanged onChanged);
// The port stays text in the form; the save parses it.
FormTextField* port(const std::optional<std::string>& text, FormTextField::OnChanged onChanged);
// Obscured.
FormTextField* password(const std::optional<std::string>& text, FormTextField::OnChanged onChanged);
FormTextField* remark(const std::optional<std::string>& text, FormTextField::OnChanged onChanged);
// The alignment of a caption: the start of the reading direction, also for a caption in Latin
// letters in a right-to-left interface (a label would follow its text's own direction).
Qt::Alignment captionAlignment();
// Any other field: its caption, object name and options.
FormTextField* text(const QString& label, const char* name, const std::optional<std::string>& text,
                    FormTextField::OnChanged onChanged, FormTextField::Options options = {});

}  // namespace FormFields
