import type { FileSettings, PersonaSummary, SystemSummary, WorkspaceView } from '../api';

export function baselinePersonas(): PersonaSummary[] {
  return [
    {
      id: 'developer',
      displayName: 'Developer',
      description: 'Edits code in guarded packages.',
      panels: ['code-editor', 'debugger'],
      scopes: ['code', 'test'],
      safetyLabel: 'guarded-write',
      readOnly: false,
      guardedWrite: true,
    },
    {
      id: 'architect',
      displayName: 'Architect',
      description: 'Read-only landscape inspection.',
      panels: ['landscape-map'],
      scopes: ['architecture'],
      safetyLabel: 'read-only',
      readOnly: true,
      guardedWrite: false,
    },
  ];
}

export function baselineWorkspace(): WorkspaceView {
  return {
    id: 'ws-test',
    name: 'demo',
    root: '/home/TESTUSER/workspaces/demo',
    systems: [
      {
        sid: 'DEV',
        client: '100',
        alias: 'devsys',
        folder: 'DEV-100',
        credential: 'cred:dev-100',
        env: 'DEV',
      },
    ],
  };
}

const DEV_HOST = 'sap-dev.example.com';
const QA_HOST = 'sap-qa.example.com';

export function baselineSettings(): FileSettings {
  return {
    providers: [
      {
        id: 'prov-demo',
        name: 'OpenAI',
        providerType: 'openai',
        baseUrl: 'https://api.openai.com/v1',
        apiKey: 'zx-trial-setvalueq',
        model: 'gpt-4o-mini',
        customHeaders: [],
        models: ['gpt-4o-mini', 'gpt-4o', 'gpt-4.1-mini', 'o4-mini'],
      },
    ],
    activeProviderId: 'prov-demo',
    sap: {
      systems: [
        {
          id: 'sys-dev',
          name: 'DEV',
          url: `https://${DEV_HOST}:44300`,
          user: 'TESTUSER',
          client: '100',
          language: 'EN',
          credentialRef: 'tovi:sap:sys-dev',
          active: true,
        },
        {
          id: 'sys-qa',
          name: 'QA',
          url: `https://${QA_HOST}:44300`,
          user: 'TESTUSER',
          client: '200',
          language: 'EN',
          credentialRef: 'tovi:sap:sys-qa',
          active: true,
        },
      ],
      activeId: 'sys-dev',
    },
    chat: { autoSkill: true },
    webSearch: {
      enabled: true,
      activeProviderId: 'ws-demo',
      providers: [{ id: 'ws-demo', type: 'searxng', baseUrl: 'http://localhost:8080' }],
      fetchEnabled: true,
      maxResults: 5,
      identifierGuard: 'warn',
    },
  };
}

export function baselineSystems(): SystemSummary[] {
  return [
    {
      sid: 'DEV',
      description: 'Development',
      client: '100',
      endpoint: `${DEV_HOST}:00`,
      url: `https://${DEV_HOST}:44300`,
      source: 'SAPUILandscape.xml',
    },
    {
      sid: 'QA',
      description: 'Quality Assurance',
      client: '200',
      endpoint: `${QA_HOST}:00`,
      url: `https://${QA_HOST}:44300`,
      source: 'SAPUILandscape.xml',
    },
  ];
}
