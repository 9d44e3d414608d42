/*
 * Makes and keeps a small certificate authority on disk with OpenSSL, and a server certificate
 * signed by it. EnsureCertificates decides from the files present and from the stored list of
 * names what has to be made, then calls MakeCa, MakeServerCert, both or neither. Both build on
 * NewCert, add extensions, sign, and write key and certificate through WritePem. The CA must be on
 * disk first, since MakeServerCert reads it back from there. Failures of key making, extensions,
 * signing and PEM files leave through Fail as std::runtime_error.
 */
#include "server/Certificates.h"

#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace server {

namespace {

struct Free {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
    void operator()(X509* p) const { X509_free(p); }
    void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, Free>;
using Cert = std::unique_ptr<X509, Free>;

[[noreturn]] void Fail(const std::string& what) {
    throw std::runtime_error("certificates: " + what);
}

Key MakeKey() {
    Key key(EVP_EC_gen("P-256"));
    if (!key)
        Fail("cannot make a key");
    return key;
}

// The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". The context names
// issuer and subject because "hash" is computed from the subject's public key and "keyid" is
// copied from the issuer's key identifier; so the key must be set before, and the CA must carry
// its identifier. X509_add_ext stores a copy, so ext is still freed here.
void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, Free> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    if (!ext || !X509_add_ext(cert, ext.get(), -1))
        Fail("cannot add extension " + value);
}

Cert NewCert(const std::string& common_name, EVP_PKEY* key, int days) {
    Cert cert(X509_new());
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    RAND_bytes(serial, sizeof serial);
    // With the top bit clear the serial number fits 16 bytes as a positive DER integer; a first
    // byte of 0xff becomes 0x7f.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Valid from an hour ago, so that a client whose clock runs a little behind accepts a new
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * days);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Tessaro"), -1,
                               -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                               reinterpret_cast<const unsigned char*>(common_name.c_str()), -1, -1, 0);
    return cert;
}

// The signature covers the names, the dates and the extensions, so this comes after the last
// change to the certificate.
void Sign(X509* cert, EVP_PKEY* issuer_key) {
    if (!X509_sign(cert, issuer_key, EVP_sha256()))
        Fail("cannot sign");
}

// Writes beside the target and renames over it, so that a reader finds the old file or the whole
// new one, and a failed write leaves the old one in place. write returns 1 on success, as the PEM
// functions do.
void WritePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write, bool secret) {
    auto tmp = path;
    tmp += ".tmp";
    FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f)
        Fail("cannot write " + tmp.string());
    // The mode is narrowed before the key's bytes are written, not after.
    if (secret)
        ::chmod(tmp.string().c_str(), 0600);
    bool ok = write(f) == 1;
    // fclose stands first so that it runs even after a failed write; it also reports errors that
    // show up when buffered bytes are flushed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        Fail("cannot write " + tmp.string());
    std::filesystem::rename(tmp, path);
}

void WriteKey(const std::filesystem::path& path, EVP_PKEY* key) {
    WritePem(
        path, [&](FILE* f) { return PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr); },
        true);
}

void WriteCert(const std::filesystem::path& path, X509* cert) {
    WritePem(
        path, [&](FILE* f) { return PEM_write_X509(f, cert); }, false);
}

// Reads the file's one PEM object with read; a missing file or object
// fails, the latter as "bad <what>".
template <class Owned, class Read>
Owned ReadPem(const std::filesystem::path& path, Read read, const std::string& what) {
    FILE* f = std::fopen(path.string().c_str(), "rb");
    if (!f)
        Fail("cannot read " + path.string());
    // The result is owned before the file is closed, and the file is closed before the check, so
    // that the throw below leaves no open file.
    Owned owned(read(f, nullptr, nullptr, nullptr));
    std::fclose(f);
    if (!owned)
        Fail("bad " + what + " in " + path.string());
    return owned;
}

Key ReadKey(const std::filesystem::path& path) {
    return ReadPem<Key>(path, PEM_read_PrivateKey, "key");
}

Cert ReadCert(const std::filesystem::path& path) {
    return ReadPem<Cert>(path, PEM_read_X509, "certificate");
}

bool IsAddress(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

std::string AltNames(const std::vector<std::string>& hosts) {
    std::vector<std::string> all = hosts;
    all.push_back("localhost");
    all.push_back("127.0.0.1");
    std::string text;
    std::vector<std::string> seen;
    for (const auto& h : all) {
        if (h.empty() || std::find(seen.begin(), seen.end(), h) != seen.end())
            continue;
        seen.push_back(h);
        if (!text.empty())
            text += ",";
        text += (IsAddress(h) ? "IP:" : "DNS:") + h;
    }
    return text;
}

// A missing file reads as empty text, which never equals an AltNames result, since that has at
// least localhost in it.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void MakeCa(const CertificateFiles& files, const std::filesystem::path& ca_key) {
    auto key = MakeKey();
    auto cert = NewCert("Tessaro development CA", key.get(), 3650);
    // Issuer and subject are the same name, and the certificate is signed with its own key: a
    // root.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
    AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
    Sign(cert.get(), key.get());
    WriteKey(ca_key, key.get());
    WriteCert(files.ca_cert, cert.get());
}

void MakeServerCert(const CertificateFiles& files, const std::filesystem::path& ca_key_file,
                    const std::string& alt_names, const std::string& common_name) {
    auto ca_key = ReadKey(ca_key_file);
    auto ca = ReadCert(files.ca_cert);
    auto key = MakeKey();
    auto cert = NewCert(common_name, key.get(), 825);
    // The issuer must equal the CA's subject, or a client cannot build the chain to the CA it
    // trusts.
    X509_set_issuer_name(cert.get(), X509_get_subject_name(ca.get()));
    AddExtension(cert.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(cert.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    AddExtension(cert.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    AddExtension(cert.get(), ca.get(), NID_subject_alt_name, alt_names);
    AddExtension(cert.get(), ca.get(), NID_authority_key_identifier, "keyid");
    Sign(cert.get(), ca_key.get());
    WriteKey(files.server_key, key.get());
    WriteCert(files.server_cert, cert.get());
}

} // namespace

CertificateFiles EnsureCertificates(const std::filesystem::path& folder,
                                    const std::vector<std::string>& hosts) {
    std::filesystem::create_directories(folder);
    CertificateFiles files{folder / "ca.pem", folder / "server.pem", folder / "server.key"};
    auto ca_key = folder / "ca.key";
    auto names_file = folder / "server.names";
    // Both halves are needed: the certificate for clients to trust, the key to sign later server
    // certificates.
    if (!std::filesystem::exists(files.ca_cert) || !std::filesystem::exists(ca_key)) {
        MakeCa(files, ca_key);
        // A server certificate signed by the former CA no longer verifies. Without the names file
        // the comparison below fails, and a new one is made even if the hosts are the same.
        std::filesystem::remove(names_file);
    }
    auto names = AltNames(hosts);
    if (!std::filesystem::exists(files.server_cert) || !std::filesystem::exists(files.server_key) ||
        ReadText(names_file) != names) {
        MakeServerCert(files, ca_key, names, hosts.empty() ? "127.0.0.1" : hosts.front());
        // Written after the certificate, so that if making it for a changed list throws, the old
        // list stays and the next start tries again.
        std::ofstream(names_file) << names;
    }
    return files;
}

} // namespace server
