// SPDX-License-Identifier: GPL-3.0-or-later
#include "mqtt/ca_file.h"

#include "files/safe_write.h"
#include "text/outside_text.h"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cerrno>
#include <sys/stat.h>

namespace pegulon::mqtt {

// Narrows the failure down in stages, stat, then open, then parse, and returns at the first that
// fails, so each reason fits its cause. One certificate that parses is enough.
std::string CaFileError(const std::string& path)
{
  const std::string about = "--mqtt-zugang: die CA-Datei " + QuotedText(path) + " ";
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0)
    return about +
           (errno == ENOENT ? std::string("existiert nicht") : "lässt sich nicht lesen: " + WriteFailureReason(errno));
  // fopen can open a folder for reading, so without this test a folder would be reported as
  // holding no certificate.
  if (S_ISDIR(status.st_mode))
    return about + "ist ein Ordner; gemeint ist die Datei des CA-Zertifikats (PEM)";
  BIO* file = BIO_new_file(path.c_str(), "r");
  if (!file) {
    ERR_clear_error();
    return about + "lässt sich nicht lesen: keine Berechtigung";
  }
  X509* certificate = PEM_read_bio_X509(file, nullptr, nullptr, nullptr);
  const bool found = certificate != nullptr;
  // Null after a failed parse, which X509_free accepts.
  X509_free(certificate);
  BIO_free(file);
  // A failed parse leaves entries in the thread's OpenSSL error queue, which a later SSL_get_error
  // could mistake for a connection's failure.
  ERR_clear_error();
  return found ? std::string() : about + "enthält kein Zertifikat im PEM-Format (-----BEGIN CERTIFICATE-----)";
}

} // namespace pegulon::mqtt
