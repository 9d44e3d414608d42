#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace server {

struct CertificateFiles {
    std::filesystem::path ca_cert;
    std::filesystem::path server_cert;
    std::filesystem::path server_key;
};

// The upload endpoint's TLS identity. On first start a private CA and a server
// certificate for the given host names and 127.0.0.1 are made in `folder`;
// later starts reuse them, and only the server certificate is made again when
// the host names change. The client trusts the CA file through its setting.
CertificateFiles EnsureCertificates(const std::filesystem::path& folder,
                                    const std::vector<std::string>& hosts);

} // namespace server
