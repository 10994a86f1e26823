#include <string>

#include <gtest/gtest.h>

#include "base/logging/log_redaction.h"

namespace {

TEST(LogRedactionTest, TakesOutSecretsAndKeepsTheRest) {
    struct Case {
        const char* line;
        const char* redacted;
    };
    const Case cases[] = {
        {"plain line with no secret: 42 servers", "plain line with no secret: 42 servers"},
        {"Adding vless://0b5c-uuid@host.example:443?security=tls#DE failed",
         "Adding vless://<redacted> failed"},
        {"import ss://YWVzLTI1Ni1nY206cGFzcw@1.2.3.4:8388 and skarnelio://QUJD",
         "import ss://<redacted> and skarnelio://<redacted>"},
        {"GET https://user:pa55@api.example.test/list?page=2",
         "GET https://<redacted>@api.example.test/list?page=2"},
        {"GET https://api.example.test/x?access_token=abc.def&page=2",
         "GET https://api.example.test/x?access_token=<redacted>&page=2"},
        {R"(body {"email":"a@b.c","password":"hunter2","refreshToken": "r1"})",
         R"(body {"email":"a@b.c","password": "<redacted>","refreshToken": "<redacted>"})"},
        {"سرور آلمان ✓ password=رمز", "سرور آلمان ✓ password=<redacted>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(redactSecrets(c.line), c.redacted) << c.line;
    }
}

}  // namespace
