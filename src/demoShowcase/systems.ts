import type { SAPSystem, SystemSummary } from '../api';

const LANDSCAPE = 'SAPUILandscape.xml';

function discovered(
  sid: string,
  host: string,
  description: string,
  client: string,
  authHint: string,
  extra: Partial<SystemSummary> = {},
): SystemSummary {
  return {
    sid,
    description,
    endpoint: `${host}:00`,
    client,
    url: `https://${host}:44300`,
    source: LANDSCAPE,
    authHint,
    ...extra,
  };
}

/** What the landscape probe reports; `authHint` presets the sign-on kind on import. */
export function showcaseDiscoveredSystems(): SystemSummary[] {
  return [
    discovered('DEV', 'sap-dev.example.com', 'Development', '100', 'password'),
    discovered('QA', 'sap-qa.example.com', 'Quality Assurance', '200', 'spnego', {
      sncName: 'p:CN=SAPServiceQA@EXAMPLE.COM',
    }),
    discovered('PRD', 'sap-prd.example.com', 'Production', '300', 'clientcert'),
    discovered('DR', 'sap-dr.example.com', 'Disaster Recovery (HSM)', '310', 'clientcert'),
    discovered('SBX', 'sap-sbx.example.com', 'Sandbox', '400', 'password'),
  ];
}

function configured(id: string, name: string, sign: Partial<SAPSystem>): SAPSystem {
  const match = showcaseDiscoveredSystems().find((s) => s.sid === name);
  return {
    id,
    name,
    url: match?.url ?? '',
    endpoint: match?.endpoint ?? '',
    user: 'TESTUSER',
    client: match?.client ?? '',
    language: 'EN',
    active: true,
    ...sign,
  };
}

/** The configured rows: one per discovered system, each connectable with its own sign-on kind. */
export function showcaseSAPSystems(): SAPSystem[] {
  return [
    configured('sys-dev', 'DEV', { credentialRef: 'tovi:sap:sys-dev' }),
    configured('sys-qa', 'QA', { authMethod: 'spnego' }),
    configured('sys-prd', 'PRD', {
      authMethod: 'clientcert',
      clientCertSource: 'winstore',
      clientCertSubject: 'CN=TESTUSER SMARTCARD',
      clientCertThumbprint: 'a1b2c3d4e5f6a1b2c3d4e5f6a1b2c3d4e5f6a1b2',
    }),
    configured('sys-dr', 'DR', {
      authMethod: 'clientcert',
      clientCertSource: 'pkcs11',
      clientCertPKCS11Module:
        'C:\\Program Files\\OpenSC Project\\OpenSC\\pkcs11\\opensc-pkcs11.dll',
      clientCertPKCS11TokenLabel: 'TOVI HSM TOKEN',
    }),
    configured('sys-sbx', 'SBX', { credentialRef: 'tovi:sap:sys-sbx' }),
  ];
}
