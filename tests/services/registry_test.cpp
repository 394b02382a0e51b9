// Registry string values, written with the browser's key-and-name texts and read back
// through the registry functions themselves.
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// A test key of its own under a root, deleted with everything below it afterwards.
class TestKey {
public:
    TestKey(HKEY root, const char* base)
        : root_(root), path_(Text(base) + "\\KestowServicesTest-" + std::to_string(GetCurrentProcessId()))
    {
        RegDeleteTreeA(root_, path_.c_str());
    }
    ~TestKey() { RegDeleteTreeA(root_, path_.c_str()); }
    const Text& path() const { return path_; }

    // The REG_SZ data of a value, read straight from the registry; "<missing>" or
    // "<type n>" when it is not a string value.
    Text Read(const Text& subkey, const char* name) const
    {
        HKEY key = nullptr;
        Text keyPath = subkey.empty() ? path_ : path_ + "\\" + subkey;
        if (RegOpenKeyExA(root_, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            return "<missing>";
        char data[512] = {};
        DWORD size = sizeof(data) - 1;
        DWORD type = 0;
        LONG status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(key);
        if (status != ERROR_SUCCESS)
            return "<missing>";
        if (type != REG_SZ)
            return "<type " + std::to_string(type) + ">";
        return data;
    }

private:
    HKEY root_;
    Text path_;
};

TEST(Registry, WritesStringValuesAndCreatesKeys)
{
    struct Case {
        const char* name;
        RegistryRoot root;
        HKEY rootKey;
        const char* base;
    };
    const Case roots[] = {
        {"current user", RegistryRoot::CurrentUser, HKEY_CURRENT_USER, "Software"},
        {"local machine", RegistryRoot::LocalMachine, HKEY_LOCAL_MACHINE, "SOFTWARE\\Clients"},
    };
    for (const Case& r : roots) {
        SCOPED_TRACE(r.name);
        TestKey key(r.rootKey, r.base);
        const Text& base = key.path();
        // The browser's three texts, under the test key.
        ASSERT_TRUE(WriteRegistryValue(r.root, base + "\\", "Kestow"));
        ASSERT_TRUE(WriteRegistryValue(r.root, base + "\\Kestow.exe\\LocalizedString", "22"));
        ASSERT_TRUE(
            WriteRegistryValue(r.root, base + "\\Kestow.exe\\shell\\open\\command\\", "C:\\Kestow\\Kestow.exe"));
        EXPECT_EQ(key.Read("", nullptr), "Kestow");
        EXPECT_EQ(key.Read("Kestow.exe", "LocalizedString"), "22");
        EXPECT_EQ(key.Read("Kestow.exe\\shell\\open\\command", nullptr), "C:\\Kestow\\Kestow.exe");
        // The default value of the client key was never written.
        EXPECT_EQ(key.Read("Kestow.exe", nullptr), "<missing>");

        // Writing again replaces the data; reading goes through the same texts.
        ASSERT_TRUE(WriteRegistryValue(r.root, base + "\\Kestow.exe\\LocalizedString", ""));
        EXPECT_EQ(key.Read("Kestow.exe", "LocalizedString"), "");
        EXPECT_EQ(ReadRegistryValue(r.root, base + "\\Kestow.exe\\shell\\open\\command\\"), "C:\\Kestow\\Kestow.exe");
        EXPECT_EQ(ReadRegistryValue(r.root, base + "\\", "fallback"), "Kestow");
    }
}

TEST(Registry, StringsAreStoredWithTheirTerminatingZero)
{
    // The stored bytes as they are (the system keeps strings in UTF-16), read by a reader
    // that adds no zero of its own, as the shell and other programs reading these may.
    TestKey key(HKEY_CURRENT_USER, "Software");
    // The system adds a zero that a writer left out when the byte after its data is one;
    // for the empty text there is no data to look past, and nothing is added.
    const char* const texts[] = {"", "22", "C:\\Kestow\\Kestow.exe", "浏览器"};
    int n = 0;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        Text name = "value" + std::to_string(n++);
        ASSERT_TRUE(WriteRegistryValue(RegistryRoot::CurrentUser, key.path() + "\\" + name, text));
        wchar_t wide[64] = {};
        int units = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 64);  // with the zero
        ASSERT_GT(units, 0);
        HKEY raw = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.path().c_str(), 0, KEY_QUERY_VALUE, &raw), ERROR_SUCCESS);
        wchar_t data[64];
        std::memset(data, 0xCC, sizeof(data));
        DWORD size = sizeof(data), type = 0;
        std::wstring wideName(name.begin(), name.end());
        LONG status = RegQueryValueExW(raw, wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
        RegCloseKey(raw);
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(type, DWORD(REG_SZ));
        ASSERT_EQ(size, units * sizeof(wchar_t));
        EXPECT_EQ(std::memcmp(data, wide, size), 0);
    }
}

TEST(Registry, DoubleByteKeysNamesAndData)
{
    TestKey key(HKEY_CURRENT_USER, "Software");
    // 癨 (B0 5C) in the key name: its trail byte must not split the path.
    Text path = key.path() + "\\浏览器\xB0\x5C\\名称";
    ASSERT_TRUE(WriteRegistryValue(RegistryRoot::CurrentUser, path, "我的程序标识"));
    EXPECT_EQ(key.Read("浏览器\xB0\x5C", "名称"), "我的程序标识");
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, path), "我的程序标识");
}

TEST(Registry, MissingValuesAndBadRoots)
{
    TestKey key(HKEY_CURRENT_USER, "Software");
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key.path() + "\\none\\value", "fallback"), "fallback");
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key.path() + "\\none\\value"), "");
    EXPECT_FALSE(WriteRegistryValue(static_cast<RegistryRoot>(9), key.path() + "\\value", "x"));
    EXPECT_EQ(ReadRegistryValue(static_cast<RegistryRoot>(0), key.path() + "\\value", "fallback"), "fallback");

    // A value of another type is not a text.
    HKEY raw = nullptr;
    ASSERT_EQ(
        RegCreateKeyExA(HKEY_CURRENT_USER, key.path().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &raw, nullptr),
        ERROR_SUCCESS);
    DWORD number = 22;
    RegSetValueExA(raw, "number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(raw);
    EXPECT_EQ(ReadRegistryValue(RegistryRoot::CurrentUser, key.path() + "\\number", "fallback"), "fallback");
}

}  // namespace
