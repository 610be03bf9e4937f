// The Run value for start with Windows, in the real registry of the prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "runtime/sys.h"
#include "runtime/win32/rt.h"

static const char RunKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

class RunEntry : public ::testing::Test {
protected:
    // Whatever the prefix held before is put back afterwards.
    std::string saved;
    DWORD savedType = 0;
    bool hadValue = false;
    void SetUp() override {
        char data[4096];
        DWORD size = sizeof data;
        hadValue = RegGetValueA(HKEY_CURRENT_USER, RunKey, "Nopi", RRF_RT_ANY, &savedType, data, &size) ==
                   ERROR_SUCCESS;
        if (hadValue)
            saved.assign(data, size);
        SysSetRunEntry(0);
    }
    void TearDown() override {
        SysSetRunEntry(0);
        if (hadValue) {
            HKEY key;
            RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, 0, 0, KEY_SET_VALUE, 0, &key, 0);
            RegSetValueExA(key, "Nopi", 0, savedType, (const BYTE*)saved.data(), (DWORD)saved.size());
            RegCloseKey(key);
        }
    }
    static LONG Query(DWORD* type, std::string* data) {
        HKEY key;
        LONG r = RegOpenKeyExA(HKEY_CURRENT_USER, RunKey, 0, KEY_QUERY_VALUE, &key);
        if (r != ERROR_SUCCESS)
            return r;
        char buffer[4096];
        DWORD size = sizeof buffer;
        r = RegQueryValueExA(key, "Nopi", 0, type, (BYTE*)buffer, &size);
        RegCloseKey(key);
        if (r == ERROR_SUCCESS)
            data->assign(buffer, size);
        return r;
    }
};

TEST_F(RunEntry, WrittenWithTheQuotedPathAndDeletedAgain) {
    EXPECT_EQ(SysRunEntryExists(), 0);
    SysSetRunEntry(1);
    EXPECT_EQ(SysRunEntryExists(), 1);
    DWORD type = 0;
    std::string data;
    ASSERT_EQ(Query(&type, &data), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // The executable's own path in quotes, stored with its terminating zero.
    EXPECT_EQ(data, "\"" + RtModulePathA() + "\"" + std::string(1, '\0'));

    SysSetRunEntry(1);   // writing again replaces it
    ASSERT_EQ(Query(&type, &data), ERROR_SUCCESS);
    EXPECT_EQ(data, "\"" + RtModulePathA() + "\"" + std::string(1, '\0'));

    SysSetRunEntry(0);
    EXPECT_EQ(SysRunEntryExists(), 0);
    EXPECT_EQ(Query(&type, &data), ERROR_FILE_NOT_FOUND);
    SysSetRunEntry(0);   // deleting what is not there is quiet
    EXPECT_EQ(SysRunEntryExists(), 0);
}

TEST_F(RunEntry, AnyValueOfThatNameCounts) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, RunKey, 0, 0, 0, KEY_SET_VALUE, 0, &key, 0), ERROR_SUCCESS);
    DWORD one = 1;
    RegSetValueExA(key, "Nopi", 0, REG_DWORD, (const BYTE*)&one, sizeof one);
    RegCloseKey(key);
    EXPECT_EQ(SysRunEntryExists(), 1) << "only its presence is asked for";
}
