/*
 * Records what goes through the crash reporting interface. Attachments are registered first, and
 * captureException() then joins the error, the stack trace and the attachments known by that
 * moment into one stored report.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/services/crash_reporter.h"

// Keeps the reports it is given, each with its attachments' content at the time of the report.
class FakeCrashReporter final : public CrashReporter {
public:
    struct Report {
        std::string error;
        std::string stackTrace;
        std::vector<std::pair<QString, QByteArray>> attachments;
    };

    QCoro::Task<void> initialize(Options options) override {
        m_options = std::move(options);
        co_return;
    }
    void addAttachment(Attachment attachment) override {
        m_attachments.push_back(std::move(attachment));
    }
    QCoro::Task<void> captureException(std::string error, std::string stackTrace) override {
        Report report{std::move(error), std::move(stackTrace), {}};
        // content() is called anew for each report, so two reports can hold different bytes for
        // the same attachment. An attachment added later does not appear in earlier reports.
        for (const auto& attachment : m_attachments) {
            report.attachments.emplace_back(attachment.fileName, attachment.content());
        }
        m_reports.push_back(std::move(report));
        co_return;
    }

    const std::optional<Options>& options() const { return m_options; }
    const std::vector<Attachment>& attachments() const { return m_attachments; }
    const std::vector<Report>& reports() const { return m_reports; }

private:
    // Empty until initialize() has run, so a test can tell whether it was called; a second call
    // replaces the options.
    std::optional<Options> m_options;
    std::vector<Attachment> m_attachments;
    std::vector<Report> m_reports;
};
