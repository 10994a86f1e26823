#pragma once

// The fifteen text roles of the toolkit's type scale. Widgets that show text without a named
// style of their own take one of these (body medium is the application's default font, body
// large the text typed into a field, headline small a dialog's title).
enum class TextRole {
    displayLarge,
    displayMedium,
    displaySmall,
    headlineLarge,
    headlineMedium,
    headlineSmall,
    titleLarge,
    titleMedium,
    titleSmall,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};
