// kep_keytool: writes the encrypted values of key.xml and db.xml.
// Plain values are read from standard input (one line), never from the command line.
#include <openssl/crypto.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "kep_syspath.h"
#include "keytool_core.h"
#include "qelt.h"

namespace {

void usage() {
    fprintf(stderr,
            "usage:\n"
            "  kep_keytool [--config DIR] set-key NAME        NAME: BP_SslKey, FW_NetKey, BP_SftpKey, BP_DBKey\n"
            "                                                 (or another key.xml path such as Keys/Other)\n"
            "  kep_keytool [--config DIR] set-db-password [database|center]\n"
            "  kep_keytool encrypt                            prints the stored text form of a value\n"
            "  kep_keytool [--config DIR] check               tells which stored values decrypt\n"
            "The plain value is read from standard input (one line), or from the first\n"
            "line of the file given with --value-file FILE.\n"
            "DIR defaults to ../config. The node key store is %s.\n",
            QELT_KEYSTORE_FILE);
}

bool readValue(std::string& value) {
    bool tty = isatty(STDIN_FILENO) != 0;
    struct termios old;
    if (tty) {
        fprintf(stderr, "value: ");
        if (tcgetattr(STDIN_FILENO, &old) == 0) {
            struct termios quiet = old;
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
        } else {
            tty = false;
        }
    }
    bool ok = static_cast<bool>(std::getline(std::cin, value));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &old);
        fprintf(stderr, "\n");
    }
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return ok;
}

// The first line of a file (for scripts; keep the file owner-only).
bool readValueFile(const std::string& path, std::string& value) {
    std::ifstream in(path);
    if (!in || !std::getline(in, value)) return false;
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string configDir = "../config";
    int i = 1;
    if (i + 1 < argc && strcmp(argv[i], "--config") == 0) {
        configDir = argv[i + 1];
        i += 2;
    }
    if (i >= argc) {
        usage();
        return 2;
    }
    std::string command = argv[i++];
    std::string arg;
    std::string valueFile;
    while (i < argc) {
        if (strcmp(argv[i], "--value-file") == 0 && i + 1 < argc) {
            valueFile = argv[i + 1];
            i += 2;
        } else if (arg.empty() && argv[i][0] != '-') {
            arg = argv[i++];
        } else {
            usage();
            return 2;
        }
    }

    std::string ks = VESK::SystemPath(QELT_KEYSTORE_FILE);
    std::string ksBackup = VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE);
    int rc = KEP_QELT_InitDefault(ks.c_str(), ksBackup.c_str());
    if (rc != VLOX_OK) {
        fprintf(stderr, "kep_keytool: key management is not ready (code %d, key store %s)\n", rc, ks.c_str());
        return 1;
    }

    int result = 0;
    std::string err;
    if (command == "check") {
        std::string report;
        bool ok = keytool::CheckConfig(configDir, report);
        fputs(report.c_str(), stdout);
        result = ok ? 0 : 1;
    } else if (command == "set-key" || command == "set-db-password" || command == "encrypt") {
        if ((command == "set-key" && arg.empty()) || (command == "encrypt" && !arg.empty())) {
            usage();
            VloxFinalizeEx();
            return 2;
        }
        std::string value;
        if (!valueFile.empty() ? !readValueFile(valueFile, value) : !readValue(value)) {
            fprintf(stderr, "kep_keytool: no value given\n");
            result = 1;
        } else if (command == "set-key") {
            result = keytool::SetKey(configDir, arg, value, err) ? 0 : 1;
        } else if (command == "set-db-password") {
            result = keytool::SetDbPassword(configDir, arg.empty() ? "database" : arg, value, err) ? 0 : 1;
        } else {
            std::string text;
            if (keytool::EncryptValue(value, keytool::kMaxValueLen, text, err)) {
                printf("%s\n", text.c_str());
            } else {
                result = 1;
            }
        }
        OPENSSL_cleanse(&value[0], value.size());
        if (result != 0 && !err.empty()) fprintf(stderr, "kep_keytool: %s\n", err.c_str());
    } else {
        usage();
        result = 2;
    }
    VloxFinalizeEx();
    return result;
}
