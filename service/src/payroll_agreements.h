// The sector agreements ("cao") a business's payroll follows, the hirer of an agency worker, the
// employer's payroll settings and the extra allowances of the business's agreement.
//
// The agreements are kept as data (agreementCatalogue()): each with its branches, its jobs and the
// minimum hourly wage of each job, with the year and the source of those scales. A business's
// agreement is proposed (unconfirmed) until the employer confirms it, answers its membership
// question or chooses another; "NONE" means only the legal rules apply.
#pragma once

#include "service.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::service {

struct AgreementJob {
    const char* nl;
    const char* en;
    const char* ar;
    std::int64_t minimumHourlyCents;
};

struct AgreementBranch {
    const char* key;
    const char* nl;
    const char* en;
    const char* ar;
    std::vector<AgreementJob> jobs;
};

struct Agreement {
    const char* id;
    const char* shortNl;
    const char* shortEn;
    const char* shortAr;
    const char* name;
    int year;            // the year of the wage scales
    const char* source;  // where the scales are published
    bool expired;
    bool priorExperience;  // the scale depends on years of experience
    bool noZeroHours;      // the agreement allows no zero-hours contracts
    bool agency;           // an employment agency: pay follows the hirer's agreement
    std::vector<AgreementJob> jobs;         // when the agreement has no branches
    std::vector<AgreementBranch> branches;  // otherwise, each with its jobs
};

const std::vector<Agreement>& agreementCatalogue();
// The agreement with this id, or nullptr.
const Agreement* agreementOf(const std::string& id);

// The demo business's agreement (proposed, not yet confirmed) and settings beyond payroll's own.
void seedPayrollAgreements(Store& db, std::int64_t org);

void installPayrollAgreements(Service& svc);

}  // namespace quorvel::service
