#pragma once

#include "loadedlibrary.h"

#include <QString>

#include <ldns/ldns.h>

// ldns, loaded when a name is first published rather than at start: it
// brings OpenSSL's libraries with it, and most of a program's life is spent
// waiting. Each member is the ldns function of the same name.
class LdnsLibrary {
public:
    // Loads the library; throws RivoError when it or one of its functions is
    // missing.
    explicit LdnsLibrary(const QString& fileName = defaultFileName());
    LdnsLibrary(const LdnsLibrary&) = delete;
    LdnsLibrary& operator=(const LdnsLibrary&) = delete;

    static QString defaultFileName();

#define RIVO_LDNS_FUNCTIONS(X)                                                                     \
    X(ldns_dname_compare)                                                                          \
    X(ldns_dname_new_frm_str)                                                                      \
    X(ldns_pkt2wire) X(ldns_pkt_answer) X(ldns_pkt_authority) X(ldns_pkt_free)                     \
        X(ldns_pkt_get_rcode) X(ldns_pkt_query_new) X(ldns_pkt_question) X(ldns_pkt_set_id)        \
            X(ldns_pkt_set_rd) X(ldns_pkt_tc) X(ldns_pkt_tsig) X(ldns_pkt_tsig_sign)               \
                X(ldns_pkt_tsig_verify) X(ldns_rdf2str) X(ldns_rdf_data) X(ldns_rdf_deep_free)     \
                    X(ldns_rdf_new_frm_data) X(ldns_rdf_size) X(ldns_rr_get_type)                  \
                        X(ldns_rr_list_deep_free) X(ldns_rr_list_new) X(ldns_rr_list_push_rr)      \
                            X(ldns_rr_list_rr) X(ldns_rr_list_rr_count) X(ldns_rr_new)             \
                                X(ldns_rr_owner) X(ldns_rr_push_rdf) X(ldns_rr_rdf)                \
                                    X(ldns_rr_set_class) X(ldns_rr_set_owner) X(ldns_rr_set_ttl)   \
                                        X(ldns_rr_set_type) X(ldns_update_pkt_new)                 \
                                            X(ldns_wire2pkt)
#define RIVO_LDNS_MEMBER(name) decltype(&::name) name = nullptr;
    RIVO_LDNS_FUNCTIONS(RIVO_LDNS_MEMBER)
#undef RIVO_LDNS_MEMBER

private:
    LoadedLibrary m_library;
};
